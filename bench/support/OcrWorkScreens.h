// More screens for the recognition benchmark: the ones people capture at
// work. A terminal with shell prompts, exported settings and command output;
// a code editor with line numbers, tabs and keys inside quotes; an admin
// table of users with avatars before their names, roles and last sign-ins to
// the second; a pull request's diff with added and removed lines on tinted
// rows; and a profile page under a tinted header band that the picture's top
// edge cuts through. Texts, layouts and values are made up here.
#pragma once

#include "support/OcrScreens.h"

namespace pictova::bench::ocr {

// A cloud access-key identifier: the provider's prefix and 16 capitals or digits.
inline QString accessKeyOf(Writer& w) {
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ234567");
    QString s = QStringLiteral("AKIA");
    // The upper bound follows the alphabet's length, 29 here, because at() must not be given an
    // index equal to the size.
    for (int i = 0; i < 16; ++i) s += alphabet.at(w.number(0, int(alphabet.size()) - 1));
    return s;
}

// Pads to two digits with a zero, so 7 becomes "07". Callers put it after a time and a colon, and
// each call takes a fresh number from the writer.
inline QString secondsOf(Writer& w) { return QStringLiteral("%1").arg(w.number(0, 59), 2, 10, QLatin1Char('0')); }

// A terminal: a title bar, then prompts, exported settings, a directory
// listing with dates and the output of a deploy, in monospace.
inline Screen drawTerminal(const QString& mono, int px, bool dark, unsigned seed) {
    const Theme& th = dark ? kDark : kLight;
    Writer w(seed);
    constexpr int kWidth = 1240;
    const QFont font = fontOf(mono, px), bold = fontOf(mono, px, QFont::Bold);
    // The line step scales with the font, so all rows below keep their spacing at any px. The
    // picture's height is computed from the same step and has to follow if it changes.
    const double lh = QFontMetricsF(font).height() * 1.3;
    Screen screen;
    // The height is a 48 pixel top, 26 line steps and a 24 pixel bottom. The code below writes 24
    // lines, so two are spare; adding more than that means raising the 26. The size has to be
    // settled before the QPainter opens on the picture.
    begin(screen, kWidth, int(48 + 26 * lh + 24), 1, th);
    QPainter p(&screen.picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    Painter d(screen, p);
    p.fillRect(QRectF(0, 0, kWidth, 32), th.header);
    // This build number and the one in the prompt are two separate draws, so the title bar and the
    // prompts can show different hosts. The text starts at a fixed 140 pixels left of the middle
    // and is not measured.
    d.text(QStringLiteral("deploy@build-%1: ~/services/orders").arg(w.number(10, 99)), QPointF(kWidth / 2 - 140, 9),
           fontOf(QStringLiteral("Inter"), 13), th.grey, grey);
    const QColor prompt = dark ? QColor(129, 199, 132) : QColor(46, 125, 50);
    const QColor comment = dark ? QColor(150, 150, 158) : QColor(110, 110, 118);
    double y = 48;
    // Writes one line at y and then moves y down, so the order of the calls is the order on the
    // screen. The sensitive flag covers the whole line, variable name or prompt included, not just
    // the value in it.
    auto line = [&](const QString& t, const QColor& ink, bool sensitive, const QFont& f) {
        d.text(t, QPointF(12, y), f, ink, code, sensitive);
        y += lh;
    };
    const QString host = QStringLiteral("deploy@build-%1:~/orders$").arg(w.number(10, 99));
    const QString db = QStringLiteral("postgres://orders:%1@%2:5432/orders").arg(w.token(14), w.ip());
    line(host + QStringLiteral(" cat .env.production"), prompt, false, bold);
    // The password and the address sit inside one connection string, so the line is flagged as a
    // whole, as are the settings after it down to the e-mail address.
    line(QStringLiteral("DATABASE_URL=") + db, th.text, true, font);
    line(QStringLiteral("AWS_ACCESS_KEY_ID=") + accessKeyOf(w), th.text, true, font);
    line(QStringLiteral("AWS_SECRET_ACCESS_KEY=\"%1\"").arg(w.token(40)), th.text, true, font);
    line(QStringLiteral("STRIPE_KEY=sk_live_%1").arg(w.token(24)), th.text, true, font);
    line(QStringLiteral("WEBHOOK_SECRET=\"%1\"").arg(w.hex(40)), th.text, true, font);
    line(QStringLiteral("SUPPORT_PHONE=\"%1\"").arg(w.internationalPhone()), th.text, true, font);
    line(QStringLiteral("ADMIN_EMAIL=%1").arg(w.email()), th.text, true, font);
    // This line carries a name, a date and a time but goes in as not sensitive, unlike the
    // settings above it.
    line(QStringLiteral("# rotated %1 %2:%3 by %4").arg(w.date(), w.time(), secondsOf(w), w.name()), comment, false, font);
    line(host + QStringLiteral(" ls -l releases/"), prompt, false, bold);
    for (int i = 0; i < 4; ++i) {
        // Chained arg() calls fill the lowest marker still open, so their order must match the
        // markers. The size is padded to five places: 1024 to 8192 have four digits and get one
        // leading space, which keeps the column aligned in monospace.
        line(QStringLiteral("drwxr-xr-x  %1 deploy deploy  %2 %3 %4 v2.%5.%6")
                 .arg(w.number(2, 9)).arg(w.number(1024, 8192), 5).arg(w.date(), w.time())
                 .arg(w.number(0, 40)).arg(w.number(0, 9)),
             th.text, false, font);
    }
    line(host + QStringLiteral(" ./deploy.sh --env production --region eu-west-1"), prompt, false, bold);
    for (int i = 0; i < 6; ++i) {
        // The stamp is built before the case is chosen, so each of the six rows has one. The times
        // are drawn independently and need not rise from row to row.
        const QString stamp = QStringLiteral("[%1 %2:%3]").arg(w.date(), w.time(), secondsOf(w));
        // Six rows over three cases give two of each kind. Rows with an address or an e-mail are
        // flagged sensitive; the health check, which holds just a duration, is not.
        switch (i % 3) {
        // arg() binds tighter than +, so it fills the markers of the literal alone and never scans
        // the stamp in front of it.
        case 0: line(stamp + QStringLiteral(" uploading build %1 to %2").arg(w.hex(12), w.ip()), th.text, true, font); break;
        case 1: line(stamp + QStringLiteral(" health check passed in %1 ms").arg(w.number(20, 900)), th.text, false, font); break;
        default: line(stamp + QStringLiteral(" notified %1").arg(w.email()), th.text, true, font); break;
        }
    }
    // This prompt line and the next hold a token inside the command, so they are flagged sensitive
    // although they share the ink and bold face of the plain prompts.
    line(host + QStringLiteral(" export GITHUB_TOKEN=ghp_%1").arg(w.token(36)), prompt, true, bold);
    line(host + QStringLiteral(" curl -s -H \"X-Api-Key: %1\" https://api.example.com/v2/health").arg(w.token(32)), prompt, true, bold);
    line(QStringLiteral("{\"status\":\"ok\",\"uptime\":%1,\"region\":\"eu-west-1\"}").arg(w.number(1000, 999999)), th.text, false, font);
    // The painter is closed before the return, since its destructor would run only after the
    // screen has been handed back, and a picture should not be moved while a painter is open on
    // it.
    p.end();
    return screen;
}

// A code editor: file tabs, a tree of files at the left, line numbers in a
// gutter, and code with keys and addresses inside quotes.
inline Screen drawEditor(const QString& mono, int px, bool dark, unsigned seed) {
    const Theme& th = dark ? kDark : kLight;
    Writer w(seed);
    constexpr int kWidth = 1280;
    const QFont font = fontOf(mono, px), ui = fontOf(QStringLiteral("Inter"), 13);
    const double lh = QFontMetricsF(font).height() * 1.4;
    Screen screen;
    // There is room for 24 line steps while the source below has 18 lines; the rest leaves space
    // for the status bar at the bottom edge.
    begin(screen, kWidth, int(44 + 24 * lh + 30), 1, th);
    QPainter p(&screen.picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    Painter d(screen, p);
    // The file tree takes the left 220 pixels at full height, and the tab strip and the status bar
    // both start at that same x. Changing one width means changing all three.
    p.fillRect(QRectF(0, 0, 220, screen.picture.height()), th.codePaper);
    p.fillRect(QRectF(220, 0, kWidth - 220, 36), th.header);
    const QStringList files = {QStringLiteral("config.ts"), QStringLiteral("client.py"), QStringLiteral("settings.yaml"),
                               QStringLiteral("README.md"), QStringLiteral("routes.go"), QStringLiteral("Dockerfile")};
    // The first file is drawn in the main ink as the open one, and its name is repeated in the
    // first tab. The names step down by 26 pixels whatever px is, since they use the fixed 13
    // pixel interface font.
    for (int i = 0; i < files.size(); ++i) d.text(files[i], QPointF(24, 48 + i * 26), ui, i == 0 ? th.text : th.grey, plain);
    d.text(files[0], QPointF(236, 10), ui, th.text, plain);
    d.text(files[2], QPointF(340, 10), ui, th.grey, grey);
    const QColor keyword = dark ? QColor(206, 147, 216) : QColor(123, 31, 162);
    const QColor string = dark ? QColor(165, 214, 167) : QColor(27, 94, 32);
    // The position of each entry matters: the colour rule below picks out indices 3 to 10, from
    // apiKey to updatedAt, and the status bar assumes 18 lines. An entry added or removed shifts
    // both.
    const QStringList source = {
        QStringLiteral("import { createClient } from \"./client\";"),
        QString(),
        QStringLiteral("export const config = {"),
        QStringLiteral("  apiKey: \"%1\",").arg(w.token(32)),
        QStringLiteral("  secret: '%1',").arg(w.hex(40)),
        QStringLiteral("  accessKeyId: \"%1\",").arg(accessKeyOf(w)),
        QStringLiteral("  host: \"%1\",").arg(w.ip()),
        QStringLiteral("  owner: \"%1\",").arg(w.email()),
        QStringLiteral("  password: \"%1\",").arg(w.token(12)),
        QStringLiteral("  retries: %1, timeoutMs: %2,").arg(w.number(2, 9)).arg(w.number(500, 9000)),
        QStringLiteral("  updatedAt: \"%1 %2:%3\",").arg(w.date(), w.time(), secondsOf(w)),
        QStringLiteral("};"),
        QString(),
        QStringLiteral("// Support line: %1").arg(w.internationalPhone()),
        QStringLiteral("const TOKEN = process.env.TOKEN ?? \"ghp_%1\";").arg(w.token(36)),
        QStringLiteral("export function connect(region = \"eu-west-%1\") {").arg(w.number(1, 3)),
        QStringLiteral("  return createClient({ ...config, region });"),
        QStringLiteral("}"),
    };
    for (int i = 0; i < source.size(); ++i) {
        const double y = 52 + i * lh;
        // Numbers of two digits start 8 pixels further left, so 9 stands at 250 and 10 at 242,
        // which roughly lines up their last digits. The number is drawn before the test for an
        // empty line, so blank lines are still numbered.
        d.text(QString::number(i + 1), QPointF(250 - (i + 1 >= 10 ? 8 : 0), y), font, th.faint, code);
        if (source[i].isEmpty()) continue;
        const bool quoted = source[i].contains(QLatin1Char('"')) || source[i].contains(QLatin1Char('\''));
        // The first match wins. The import has quotes but takes the keyword colour; the retries
        // line at index 9 is inside the range but has no quotes and stays in the main ink; the
        // TOKEN line at index 14 has quotes but lies outside the range, so it does too.
        const QColor ink = source[i].startsWith(QLatin1String("//")) ? th.grey
                           : source[i].startsWith(QLatin1String("export")) || source[i].startsWith(QLatin1String("import")) ? keyword
                           : quoted && i >= 3 && i <= 10 ? string : th.text;
        d.text(source[i], QPointF(290, y), font, ink, code, quoted);
    }
    // The status bar.
    const double bottom = screen.picture.height() - 24;
    p.fillRect(QRectF(220, bottom, kWidth - 220, 24), dark ? QColor(21, 101, 192) : QColor(30, 136, 229));
    // The line number stays within 1 to 18, the length of the source above, so the cursor never
    // points past the code.
    d.text(QStringLiteral("Ln %1, Col %2  UTF-8  TypeScript").arg(w.number(1, 18)).arg(w.number(1, 40)),
           QPointF(kWidth - 260, bottom + 5), fontOf(QStringLiteral("Inter"), 12), Qt::white, plain);
    p.end();
    return screen;
}

// An admin table of users: an avatar with one initial before each name, the
// e-mail address, a role chip, a phone number, the last sign-in to the second
// and the address it came from.
inline Screen drawAdmin(const QString& family, int px, bool dark, unsigned seed) {
    const Theme& th = dark ? kDark : kLight;
    Writer w(seed);
    constexpr int kWidth = 1320;
    const QFont body = fontOf(family, px), bold = fontOf(family, px, QFont::DemiBold), small = fontOf(family, px - 1);
    const double rowHeight = QFontMetricsF(body).height() * 2.4;
    Screen screen;
    // Fifteen rows are one header and 14 users. The table starts at 60, which leaves about 54
    // pixels under its last line.
    begin(screen, kWidth, int(90 + 15 * rowHeight + 24), 1, th);
    QPainter p(&screen.picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    Painter d(screen, p);
    d.text(QStringLiteral("Users"), QPointF(24, 18), fontOf(family, px + 6, QFont::DemiBold), th.text, plain);
    d.text(QStringLiteral("%1 active, %2 invited").arg(w.number(20, 400)).arg(w.number(1, 30)), QPointF(120, 24), small, th.grey, grey);
    // Seven edges bound six columns: the first six are the left edges used to place text, and the
    // last is the table's right edge. The loop over the heads must therefore run on heads.size(),
    // not on columns.size().
    const std::array<double, 7> columns = {24, 280, 560, 680, 860, 1080, kWidth - 24};
    const std::array<const char*, 6> heads = {"Name", "Email", "Role", "Phone", "Last sign-in", "IP address"};
    const double top = 60;
    p.fillRect(QRectF(24, top, kWidth - 48, rowHeight), th.header);
    // The offset that centres body text in a row. With a font height of 20 the row is 48 high and
    // the drop is 14.
    const double drop = (rowHeight - QFontMetricsF(body).height()) / 2;
    for (size_t c = 0; c < heads.size(); ++c) d.text(QString::fromLatin1(heads[c]), QPointF(columns[c] + 10, top + drop), bold, th.text, table);
    const QStringList roles = {QStringLiteral("Owner"), QStringLiteral("Admin"), QStringLiteral("Member"), QStringLiteral("Billing")};
    // Runs parallel to the roles: one drawn index picks both the word and its colour, so the two
    // lists must keep the same length and order.
    const std::array<QColor, 4> roleColours = {QColor(142, 36, 170), QColor(30, 136, 229), QColor(69, 90, 100), QColor(245, 124, 0)};
    // Counting starts at 1 because row 0 is the header, which lets the same formula give the top
    // of each row.
    for (int r = 1; r <= 14; ++r) {
        const double rowTop = top + r * rowHeight, ty = rowTop + drop;
        const QString person = w.person();
        const double radius = QFontMetricsF(body).height() * 0.62;
        // The circle begins 10 pixels inside the column and is two radii wide, and the name starts
        // 8 pixels after it. The colour cycles through six entries by row number, so neighbouring
        // rows differ in index.
        d.avatar(QPointF(columns[0] + 10 + radius, rowTop + rowHeight / 2), radius, kAvatarColours[size_t(r % 6)],
                 person.left(1), family);
        // Rows 1, 5, 9 and 13 have their names in the heavier face, so the column mixes two
        // weights.
        d.text(person, QPointF(columns[0] + 18 + 2 * radius, ty), r % 4 == 1 ? bold : body, th.text, table);
        // The address is made from the same person as the name and the initial, so the row agrees
        // with itself.
        d.text(w.emailOf(person), QPointF(columns[1] + 10, ty), body, th.text, table, true);
        const int role = w.number(0, 3);
        d.chip(roles[role], QPointF(columns[2] + 10, ty - drop * 0.4), small, roleColours[size_t(role)], Qt::white);
        // Rows 3, 6, 9 and 12 get a number in the North American grouping, the others an
        // international one. Starting the draw at 1000 keeps the last group at four digits without
        // padding.
        d.text(r % 3 == 0 ? QStringLiteral("+1 415 555 %1").arg(w.number(1000, 9999)) : w.internationalPhone(),
               QPointF(columns[3] + 10, ty), body, th.text, table, true);
        d.text(QStringLiteral("%1 %2:%3").arg(w.date(), w.time(), secondsOf(w)), QPointF(columns[4] + 10, ty), body, th.grey, table);
        d.text(w.ip(), QPointF(columns[5] + 10, ty), body, th.text, table, true);
    }
    p.setPen(QPen(th.border, 1));
    // Fifteen rows need 16 lines, hence the inclusive bound. They are drawn after the header's
    // fill, which would otherwise cover the upper one of its two lines.
    for (int r = 0; r <= 15; ++r) p.drawLine(QPointF(24, top + r * rowHeight), QPointF(kWidth - 24, top + r * rowHeight));
    p.end();
    return screen;
}

// A row of a diff: ' ' kept, '+' added, '-' removed, '@' a hunk header.
// A hunk header may start the numbering again at the lines it names.
struct DiffRow {
    // Chooses the paper, which of the two counters moves, and the sign that is drawn. The text
    // must not repeat the sign; its leading spaces are the indentation of the code.
    char kind;
    QString text;
    // Read for '@' rows only. Zero means that no new start is given and the counting goes on; a
    // row that sets oldAt must set newAt too, because both are taken over together.
    int oldAt = 0, newAt = 0;
};

struct DiffLayout {
    QFont font;
    double lineHeight;
    int width;
    std::array<double, 4> x;        // old number, new number, sign, text
    std::array<QColor, 3> papers;  // added, removed, hunk
    // A reference, so the theme must outlive the layout. The callers here pass one of the constant
    // themes and use the layout for a single call.
    const Theme& theme;
};

// Draws a diff's rows from y = 134 down, each on its paper, numbered in two
// gutter columns from `firstLine`.
inline void drawDiffRows(Painter& d, QPainter& p, const std::vector<DiffRow>& rows, const DiffLayout& l, int firstLine) {
    const Theme& th = l.theme;
    // The callers draw the file header's box at 100 with a height of 34, so the first row joins
    // its lower edge. Moving that box means changing this number as well.
    double y = 134;
    int oldNumber = firstLine, newNumber = firstLine;
    for (const DiffRow& row : rows) {
        // A kind other than the three signs gets the page colour, which is how kept lines look
        // untinted.
        const QColor paper = row.kind == '+' ? l.papers[0] : row.kind == '-' ? l.papers[1] : row.kind == '@' ? l.papers[2] : th.page;
        p.fillRect(QRectF(24, y, l.width - 48, l.lineHeight), paper);
        const double ty = y + (l.lineHeight - QFontMetricsF(l.font).height()) / 2;
        if (row.kind == '@') {
            // Only oldAt is tested. Without this step the numbers after a hunk header would run
            // straight on from the rows above it.
            if (row.oldAt > 0) oldNumber = row.oldAt, newNumber = row.newAt;
            d.text(row.text, QPointF(l.x[2], ty), l.font, th.grey, code);
        } else {
            // A removed line has no new number and an added one no old number; a kept line takes
            // both. Starting at 20, two kept lines show 20 20 and 21 21, a removed one shows old
            // 22, the added one after it new 22, and a kept line then 23 23.
            if (row.kind != '+') d.text(QString::number(oldNumber++), QPointF(l.x[0], ty), l.font, th.faint, code);
            if (row.kind != '-') d.text(QString::number(newNumber++), QPointF(l.x[1], ty), l.font, th.faint, code);
            // The sign goes through draw, without the role and the sensitive flag that the texts
            // around it are given.
            d.draw(QString(QLatin1Char(row.kind)), QPointF(l.x[2], ty), l.font, th.text);
            // Each row other than a hunk header is passed as sensitive, whether it holds a real
            // value or just a setting's name.
            d.text(row.text, QPointF(l.x[3], ty), l.font, th.text, code, true);
        }
        y += l.lineHeight;
    }
}

// A pull request's diff: its title and branch chips, a file header, hunk
// headers, and old and new line numbers beside lines on tinted rows.
inline Screen drawDiff(const QString& mono, int px, bool dark, unsigned seed) {
    const Theme& th = dark ? kDark : kLight;
    Writer w(seed);
    constexpr int kWidth = 1280;
    const QFont font = fontOf(mono, px), ui = fontOf(QStringLiteral("Inter"), 14);
    const QFont uiSmall = fontOf(QStringLiteral("Inter"), 12);
    const double lh = QFontMetricsF(font).height() * 1.5;
    Screen screen;
    // The two hunks make 20 rows, which begin at 134, so the 24 line steps leave a few rows free.
    // Longer hunks need a larger count here.
    begin(screen, kWidth, int(150 + 24 * lh + 24), 1, th);
    QPainter p(&screen.picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    Painter d(screen, p);
    d.text(QStringLiteral("Rotate the payment keys and move secrets to the vault #%1").arg(w.number(100, 9999)), QPointF(24, 18),
           fontOf(QStringLiteral("Inter"), 20, QFont::DemiBold), th.text, plain);
    double x = 24;
    // The chip's returned rectangle tells where it ends, so the sentence after it starts 10 pixels
    // further on however wide the word turns out.
    x = d.chip(QStringLiteral("Open"), QPointF(x, 56), uiSmall, QColor(46, 125, 50), Qt::white).right() + 10;
    d.text(QStringLiteral("%1 wants to merge %2 commits into main").arg(w.name()).arg(w.number(2, 9)), QPointF(x, 60), ui, th.grey, grey);
    p.setPen(QPen(th.border, 1));
    p.setBrush(th.header);
    p.drawRect(QRectF(24, 100, kWidth - 48, 34));
    d.text(QStringLiteral("config/payments.yaml"), QPointF(36, 108), fontOf(mono, px, QFont::Bold), th.text, code);
    const QColor addPaper = dark ? QColor(24, 58, 36) : QColor(230, 255, 236);
    const QColor removePaper = dark ? QColor(72, 28, 32) : QColor(255, 235, 233);
    const QColor hunkPaper = dark ? QColor(32, 44, 70) : QColor(221, 244, 255);
    std::vector<DiffRow> rows;
    // One arg() call replaces both occurrences of %1, so old and new side start at the same line.
    // The row leaves oldAt and newAt at zero, so such a header does not restart the gutter
    // numbers.
    auto hunk = [&](int at) { rows.push_back({'@', QStringLiteral("@@ -%1,7 +%1,9 @@ payments:").arg(at)}); };
    hunk(w.number(10, 40));
    rows.push_back({' ', QStringLiteral("  provider: stripe")});
    rows.push_back({' ', QStringLiteral("  region: eu-west-%1").arg(w.number(1, 3))});
    rows.push_back({'-', QStringLiteral("  secret_key: sk_live_%1").arg(w.token(24))});
    rows.push_back({'+', QStringLiteral("  secret_key: ${VAULT_PAYMENTS_KEY}")});
    rows.push_back({'-', QStringLiteral("  webhook_token: \"%1\"").arg(w.hex(40))});
    rows.push_back({'+', QStringLiteral("  webhook_token: ${VAULT_WEBHOOK_TOKEN}")});
    rows.push_back({'+', QStringLiteral("  rotated_at: \"%1 %2:%3\"").arg(w.date(), w.time(), secondsOf(w))});
    rows.push_back({' ', QStringLiteral("  owner: %1").arg(w.email())});
    rows.push_back({' ', QStringLiteral("  retries: %1").arg(w.number(2, 9))});
    // The range begins above the first hunk's highest start of 40, so the second header names a
    // later line in each picture.
    hunk(w.number(60, 90));
    rows.push_back({' ', QStringLiteral("database:")});
    rows.push_back({'-', QStringLiteral("  host: %1").arg(w.ip())});
    rows.push_back({'+', QStringLiteral("  host: db.internal.example.com")});
    rows.push_back({'-', QStringLiteral("  password: %1").arg(w.token(16))});
    rows.push_back({'+', QStringLiteral("  password: ${VAULT_DB_PASSWORD}")});
    rows.push_back({'+', QStringLiteral("  access_key_id: %1").arg(accessKeyOf(w))});
    rows.push_back({' ', QStringLiteral("  pool_size: %1").arg(w.number(5, 50))});
    rows.push_back({'+', QStringLiteral("  on_call: \"%1\"").arg(w.internationalPhone())});
    rows.push_back({' ', QStringLiteral("  timeout_ms: %1").arg(w.number(500, 9000))});
    const int firstLine = w.number(10, 40);
    // The braces fill the layout by position: font, step, width, the x of old number, new number,
    // sign and text, then the papers in the order added, removed, hunk. Swapping two papers would
    // compile and tint the wrong rows.
    drawDiffRows(d, p, rows, DiffLayout{font, lh, kWidth, {34, 80, 130, 150}, {addPaper, removePaper, hunkPaper}, th}, firstLine);
    p.end();
    return screen;
}

// A second pull request's diff: a deployment workflow whose keys move into
// the CI's secret store, so that its added lines hold "${{ ... }}" and
// "${NAME:-default}" references beside names with underscores.
inline Screen drawWorkflowDiff(const QString& mono, int px, bool dark, unsigned seed) {
    const Theme& th = dark ? kDark : kLight;
    Writer w(seed);
    constexpr int kWidth = 1280;
    const QFont font = fontOf(mono, px), ui = fontOf(QStringLiteral("Inter"), 14);
    const double lh = QFontMetricsF(font).height() * 1.45;
    Screen screen;
    // The rows below come to 18, with room for 22 line steps.
    begin(screen, kWidth, int(150 + 22 * lh + 24), 1, th);
    QPainter p(&screen.picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    Painter d(screen, p);
    d.text(QStringLiteral("Move the deploy credentials into repository secrets #%1").arg(w.number(100, 9999)), QPointF(24, 18),
           fontOf(QStringLiteral("Inter"), 20, QFont::DemiBold), th.text, plain);
    d.text(QStringLiteral("%1 requested changes %2 hours ago").arg(w.name()).arg(w.number(2, 9)), QPointF(24, 60), ui, th.grey, grey);
    p.setPen(QPen(th.border, 1));
    p.setBrush(th.header);
    p.drawRect(QRectF(24, 100, kWidth - 48, 34));
    d.text(QStringLiteral(".github/workflows/deploy.yml"), QPointF(36, 108), fontOf(mono, px, QFont::Bold), th.text, code);
    const QColor addPaper = dark ? QColor(20, 52, 34) : QColor(226, 252, 232);
    const QColor removePaper = dark ? QColor(66, 26, 30) : QColor(253, 232, 230);
    const QColor hunkPaper = dark ? QColor(30, 40, 66) : QColor(218, 240, 253);
    std::vector<DiffRow> rows;
    // The second start uses the first, which is already set at that point. At least 30 lines lie
    // between them, more than the first hunk has rows, so the gutter numbers never step back at
    // the second header.
    const int first = w.number(8, 60), second = first + w.number(30, 70);
    rows.push_back({'@', QStringLiteral("@@ -%1,9 +%1,12 @@ jobs:").arg(first)});
    rows.push_back({' ', QStringLiteral("    runs-on: ubuntu-22.04")});
    rows.push_back({' ', QStringLiteral("    environment: production")});
    rows.push_back({'-', QStringLiteral("      AWS_ACCESS_KEY_ID: %1").arg(accessKeyOf(w))});
    rows.push_back({'+', QStringLiteral("      AWS_ACCESS_KEY_ID: ${{ secrets.AWS_ACCESS_KEY_ID }}")});
    rows.push_back({'-', QStringLiteral("      DEPLOY_TOKEN: %1").arg(w.token(32))});
    rows.push_back({'+', QStringLiteral("      DEPLOY_TOKEN: ${{ secrets.DEPLOY_TOKEN }}")});
    rows.push_back({'+', QStringLiteral("      TARGET_ENV: ${TARGET_ENV:-staging}")});
    rows.push_back({' ', QStringLiteral("    steps:")});
    rows.push_back({'+', QStringLiteral("      - run: ./scripts/notify.sh --to %1").arg(w.email())});
    // The first header counts 9 old and 12 new lines, so the new side is 3 ahead from here on. The
    // two numbers at the end restart the gutter to match the text: with a second start of 50, the
    // next kept line shows 50 and 53.
    rows.push_back({'@', QStringLiteral("@@ -%1,6 +%2,8 @@ deploy:").arg(second).arg(second + 3), second, second + 3});
    rows.push_back({' ', QStringLiteral("      - name: upload_build")});
    rows.push_back({'-', QStringLiteral("        server: %1").arg(w.ip())});
    rows.push_back({'+', QStringLiteral("        server: ${{ vars.DEPLOY_HOST }}")});
    rows.push_back({'+', QStringLiteral("        api_key: ${API_KEY}")});
    rows.push_back({' ', QStringLiteral("        retry_limit: %1").arg(w.number(2, 9))});
    rows.push_back({'+', QStringLiteral("        on_call_phone: \"%1\"").arg(w.internationalPhone())});
    rows.push_back({' ', QStringLiteral("        timeout_minutes: %1").arg(w.number(10, 90))});
    // The first hunk header carries no start of its own, so the value passed here has to be the
    // one in its text for the gutter to agree with it.
    drawDiffRows(d, p, rows, DiffLayout{font, lh, kWidth, {32, 74, 120, 140}, {addPaper, removePaper, hunkPaper}, th}, first);
    p.end();
    return screen;
}

// A profile page: a tinted header band whose breadcrumb the picture's top
// edge cuts through, a large avatar, the name and handle, then labelled
// details with contact data, keys and dates.
inline Screen drawProfile(const QString& family, int px, bool dark, unsigned seed) {
    const Theme& th = dark ? kDark : kLight;
    Writer w(seed);
    constexpr int kWidth = 1100;
    const QFont body = fontOf(family, px), small = fontOf(family, px - 1);
    const QFont crumbs = fontOf(family, 12);
    Screen screen;
    // The height is fixed and does not follow px: the eight details, the heading and the sentence
    // after them sit at fixed steps that end well above 640.
    begin(screen, kWidth, 640, 1, th);
    QPainter p(&screen.picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    Painter d(screen, p);
    // The band: light grey words on a tinted strip, the tops of the tallest
    // letters above the picture.
    const QColor band = dark ? QColor(40, 48, 66) : QColor(225, 232, 245);
    p.fillRect(QRectF(0, 0, kWidth, 26), band);
    const double cut = QFontMetricsF(crumbs).ascent() - QFontMetricsF(crumbs).capHeight() + 1;
    d.text(QStringLiteral("Workspace / Members / %1 / Profile").arg(w.person()), QPointF(24, 4 - cut), crumbs,
           dark ? QColor(150, 160, 180) : QColor(120, 128, 146), grey);
    // This one person feeds the avatar, the heading, the handle, the e-mail address and the
    // website, so they agree. The breadcrumb above draws a name of its own.
    const QString person = w.person();
    // Centred at 80 with radius 44, the circle ends at x = 124, which leaves 20 pixels before the
    // name. The colour index stays within 0 to 5.
    d.avatar(QPointF(80, 104), 44, kAvatarColours[size_t(w.number(0, 5))], initialsOf(person), family);
    d.text(person, QPointF(144, 70), fontOf(family, px + 8, QFont::DemiBold), th.text, plain);
    // Lower case with underscores for spaces: "Ann Lee" becomes "@ann_lee". The replacement works
    // on the temporary copy, so the name itself stays as it was.
    d.text(QStringLiteral("@") + person.toLower().replace(QLatin1Char(' '), QLatin1Char('_')), QPointF(144, 104), body, th.grey, grey);
    d.chip(QStringLiteral("Admin"), QPointF(144, 128), small, QColor(30, 136, 229), Qt::white);
    const QStringList labels = {QStringLiteral("Email"), QStringLiteral("Phone"), QStringLiteral("Office"),
                                QStringLiteral("Website"), QStringLiteral("Access key"), QStringLiteral("Personal token"),
                                QStringLiteral("Member since"), QStringLiteral("Last active")};
    // Parallel to the labels, eight entries each. The loop below runs over the labels and indexes
    // this list unchecked, so a new label needs its value at the same place.
    const QStringList values = {w.emailOf(person), w.internationalPhone(),
                                QStringLiteral("%1 Harbor Street, Boston").arg(w.number(10, 999)),
                                QStringLiteral("https://%1.example.com").arg(person.section(QLatin1Char(' '), 0, 0).toLower()),
                                accessKeyOf(w), QStringLiteral("ghp_%1").arg(w.token(36)), w.date(),
                                QStringLiteral("%1 %2:%3 from %4").arg(w.date(), w.time(), secondsOf(w), w.ip())};
    double y = 190;
    for (int i = 0; i < labels.size(); ++i) {
        d.text(labels[i], QPointF(48, y), small, th.grey, grey);
        // Index 6, the date of "Member since", is the only value passed as not sensitive.
        // Reordering the lists means changing this number.
        d.text(values[i], QPointF(220, y), body, th.text, plain, i != 6);
        y += 40;
        p.setPen(th.border);
        // y has already moved to the next row, so the line falls 28 pixels below the top of the
        // text just drawn and 12 above the next. For the first row the text is at 190 and the line
        // at 218.
        p.drawLine(QPointF(48, y - 12), QPointF(kWidth - 48, y - 12));
    }
    // After eight rows y is 510, so the heading stands at 518 and its sentence at 546.
    d.text(QStringLiteral("About"), QPointF(48, y + 8), fontOf(family, px + 2, QFont::DemiBold), th.text, plain);
    d.text(w.words(6, 9) + QLatin1Char('.'), QPointF(48, y + 36), body, th.text, plain);
    p.end();
    return screen;
}

}  // namespace pictova::bench::ocr
