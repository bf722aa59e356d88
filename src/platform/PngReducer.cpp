/*
 * Reads a PNG chunk by chunk and shrinks it while it is being inflated. Compressed data fills a
 * single row buffer; each full row is unfiltered against the row before it, then added to running
 * sums, which are written out as means once the next reduced row begins. The inflater and the
 * partly filled row carry over from one data chunk to the next. Every failure just leaves the
 * chunk loop, and the count of finished rows decides at the end whether there is a picture.
 */
#include "platform/PngReducer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pictova::PngReducer {

namespace {

// Widening before the shift keeps a top byte of 128 or more out of the sign bit.
quint32 bigEndian(const uchar* b) { return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3]; }

uchar paeth(int a, int b, int c) {
    // Signed arithmetic, as the estimate may leave 0 to 255. With a=10, b=20, c=12 it is 18, at
    // distances 8, 2 and 6, so b is picked; ties go to a, then b.
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return uchar(a);
    return pb <= pc ? uchar(b) : uchar(c);
}

// Undoes the row filter in place; `prev` is the unfiltered row above (zeros
// for the first).
bool unfilter(uchar type, uchar* row, const uchar* prev, qsizetype bytes, int bpp) {
    switch (type) {
    case 0: return true;
    case 1:
        // Going left to right, the byte one pixel back is already restored. The first pixel has no
        // left neighbour and stays as it is.
        for (qsizetype i = bpp; i < bytes; ++i) row[i] = uchar(row[i] + row[i - bpp]);
        return true;
    case 2:
        for (qsizetype i = 0; i < bytes; ++i) row[i] = uchar(row[i] + prev[i]);
        return true;
    case 3:
        // The sum is halved as an int before the cut to a byte: 200 and 100 give 150, not a
        // wrapped value.
        for (qsizetype i = 0; i < bytes; ++i)
            row[i] = uchar(row[i] + ((i >= bpp ? row[i - bpp] : 0) + prev[i]) / 2);
        return true;
    case 4:
        for (qsizetype i = 0; i < bytes; ++i)
            row[i] = uchar(row[i] + paeth(i >= bpp ? row[i - bpp] : 0, prev[i], i >= bpp ? prev[i - bpp] : 0));
        return true;
    default: return false;
    }
}

// Gathers full rows into one reduced row at a time. Rows must come in order from the top, and the
// caller sets up the sizes, column map and sums beforehand.
struct Reducer {
    int w = 0, h = 0, channels = 0;
    QSize size;
    QImage out;
    std::vector<int> column;      // reduced column of each source column
    std::vector<uint64_t> sums;   // premultiplied RGBA sums of the reduced row being gathered
    // Source pixels added per reduced column, over all rows gathered so far; the divisor of the
    // mean.
    std::vector<uint32_t> counts;
    int gathering = 0;            // the reduced row being gathered

    void flush() {
        auto* line = reinterpret_cast<uchar*>(out.scanLine(gathering));
        for (int x = 0; x < size.width(); ++x) {
            const uint64_t n = std::max<uint32_t>(counts[size_t(x)], 1);
            // Adding half the divisor rounds to nearest: a sum of 7 over 2 pixels gives 4.
            for (int c = 0; c < 4; ++c) line[x * 4 + c] = uchar((sums[size_t(x) * 4 + c] + n / 2) / n);
        }
        std::fill(sums.begin(), sums.end(), 0);
        std::fill(counts.begin(), counts.end(), 0);
    }

    void take(int y, const uchar* px) {
        // Reducing 10 rows to 4 sends rows 0-2 to 0, 3-4 to 1, 5-7 to 2 and 8-9 to 3. As the
        // target is never taller than the source, no reduced row is skipped.
        const int oy = int(qint64(y) * size.height() / h);
        if (oy != gathering) {
            flush();
            gathering = oy;
        }
        for (int x = 0; x < w; ++x, px += channels) {
            uint32_t r, g, b, a = 255;
            switch (channels) {
            case 1: r = g = b = px[0]; break;
            case 2: r = g = b = px[0]; a = px[1]; break;
            case 3: r = px[0], g = px[1], b = px[2]; break;
            default: r = px[0], g = px[1], b = px[2], a = px[3]; break;
            }
            // Colours are weighted by alpha before summing, so that see-through pixels don't tint
            // the mean: 200 at alpha 128 counts as 100.
            if (a != 255) {
                r = (r * a + 127) / 255;
                g = (g * a + 127) / 255;
                b = (b * a + 127) / 255;
            }
            uint64_t* s = &sums[size_t(column[size_t(x)]) * 4];
            s[0] += r;
            s[1] += g;
            s[2] += b;
            s[3] += a;
            ++counts[size_t(column[size_t(x)])];
        }
    }
};

bool readExactly(QIODevice& in, char* to, qint64 n) {
    while (n > 0) {
        // A device may hand over less than asked, so reading goes on until n bytes are in; an end
        // or error before that fails.
        const qint64 got = in.read(to, n);
        if (got <= 0) return false;
        to += got;
        n -= got;
    }
    return true;
}

}  // namespace

std::optional<QImage> read(QIODevice& in, QSize size) {
    char signature[8];
    if (!readExactly(in, signature, 8) || std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8) != 0) return std::nullopt;

    Reducer r;
    int bpp = 0;
    qsizetype rowBytes = 0;
    std::vector<uchar> row, prev;
    qsizetype filled = 0;  // bytes of the current row (its filter byte first)
    int y = 0;
    z_stream z{};
    bool inflating = false;
    bool ended = false;
    // Ends the inflater only if it was started, and clears the flag so that a second call does
    // nothing.
    const auto finish = [&] {
        if (inflating) inflateEnd(&z);
        inflating = false;
    };

    QByteArray data;
    for (;;) {
        uchar head[8];
        if (!readExactly(in, reinterpret_cast<char*>(head), 8)) break;
        const quint32 length = bigEndian(head);
        if (length > 0x7fffffffu) break;
        const QByteArray type(reinterpret_cast<const char*>(head + 4), 4);
        data.resize(qsizetype(length));
        if (!readExactly(in, data.data(), length)) break;
        char crc[4];
        if (!readExactly(in, crc, 4)) break;

        if (type == "IHDR") {
            if (length != 13 || inflating) break;
            const auto* d = reinterpret_cast<const uchar*>(data.constData());
            // Clamped so that a huge unsigned size can't turn negative as an int.
            r.w = int(std::min<quint32>(bigEndian(d), INT32_MAX));
            r.h = int(std::min<quint32>(bigEndian(d + 4), INT32_MAX));
            const int depth = d[8], colour = d[9], interlace = d[12];
            r.channels = colour == 0 ? 1 : colour == 4 ? 2 : colour == 2 ? 3 : colour == 6 ? 4 : 0;
            if (depth != 8 || r.channels == 0 || interlace != 0 || d[10] != 0 || d[11] != 0) break;
            // Only shrinking is accepted; this gives each reduced pixel at least one source pixel.
            if (r.w < 1 || r.h < 1 || size.width() < 1 || size.height() < 1 || size.width() > r.w ||
                size.height() > r.h)
                break;
            bpp = r.channels;
            rowBytes = qsizetype(r.w) * bpp;
            // One byte more than the pixels, for the filter type in front.
            row.assign(size_t(rowBytes) + 1, 0);
            prev.assign(size_t(rowBytes), 0);
            r.size = size;
            r.out = QImage(size, QImage::Format_RGBA8888_Premultiplied);
            if (r.out.isNull()) break;
            r.column.resize(size_t(r.w));
            // Worked out once for all rows: 5 columns reduced to 2 map to 0, 0, 0, 1, 1.
            for (int x = 0; x < r.w; ++x) r.column[size_t(x)] = int(qint64(x) * size.width() / r.w);
            r.sums.assign(size_t(size.width()) * 4, 0);
            r.counts.assign(size_t(size.width()), 0);
            if (inflateInit(&z) != Z_OK) break;
            inflating = true;
        } else if (type == "tRNS" || type == "PLTE") {
            break;  // a transparent colour or a palette: not ours to reduce
        } else if (type == "IDAT") {
            if (!inflating || ended) break;
            z.next_in = reinterpret_cast<Bytef*>(data.data());
            z.avail_in = uInt(data.size());
            bool failed = false;
            while (z.avail_in > 0 && y < r.h) {
                // Output resumes where the last chunk stopped, since a row may straddle two
                // chunks.
                z.next_out = row.data() + filled;
                z.avail_out = uInt(qsizetype(row.size()) - filled);
                const int result = inflate(&z, Z_NO_FLUSH);
                if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                    failed = true;
                    break;
                }
                filled = qsizetype(row.size()) - z.avail_out;
                if (filled == qsizetype(row.size())) {
                    if (!unfilter(row[0], row.data() + 1, prev.data(), rowBytes, bpp)) {
                        failed = true;
                        break;
                    }
                    r.take(y, row.data() + 1);
                    std::memcpy(prev.data(), row.data() + 1, size_t(rowBytes));
                    filled = 0;
                    ++y;
                }
                // Checked after the row is taken, because the call that ends the stream may also
                // complete the last row.
                if (result == Z_STREAM_END) {
                    ended = true;
                    break;
                }
                if (result == Z_BUF_ERROR && z.avail_in == 0) break;
            }
            // The breaks above leave only the inner loop; this one stops reading chunks.
            if (failed) break;
        } else if (type == "IEND") {
            break;
        }
    }
    finish();
    // A rejected header, a damaged stream or a file cut short in its rows all show up here as too
    // few rows.
    if (r.out.isNull() || y != r.h) return std::nullopt;
    // No later row comes to push out the last reduced row, so it is written here.
    r.flush();
    return r.out;
}

}  // namespace pictova::PngReducer
