#include "platform/PngEncoder.h"

#include <QColorSpace>
#include <QList>
#include <QtConcurrent/qtconcurrentmap.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pictova::PngEncoder {

namespace {

// Lazy matching at its quickest: on screen pictures about a third less work
// than zlib's default level 6 (which Qt's writer uses), for files a few
// per cent larger at most.
constexpr int kLevel = 4;

void put32(QByteArray& out, quint32 v) {
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(bytes, 4);
}

void chunk(QByteArray& out, const char* type, const char* data, qsizetype size) {
    put32(out, quint32(size));
    const qsizetype start = out.size();
    out.append(type, 4);
    if (size > 0) out.append(data, size);
    put32(out, quint32(crc32(0, reinterpret_cast<const Bytef*>(out.constData() + start), uInt(size + 4))));
}

// Filters one row as libpng does by default: every filter is tried and the
// one whose bytes, read as signed, add up to the least is kept. `above` is
// the row before (zeros for the first row); `out` takes the filter type and
// the filtered bytes. One pass makes all four filtered rows and their sums.
void filterRow(const uchar* row, const uchar* above, int bytes, int bpp, uchar* out,
               std::array<std::vector<uchar>, 5>& tries) {
    for (int t = 1; t < 5; ++t) tries[size_t(t)].resize(size_t(bytes));
    uchar* sub = tries[1].data();
    uchar* up = tries[2].data();
    uchar* average = tries[3].data();
    uchar* predicted = tries[4].data();
    const auto weight = [](uchar v) { return v < 128 ? int(v) : 256 - int(v); };
    long sums[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < bpp; ++i) {
        sub[i] = row[i];
        up[i] = uchar(row[i] - above[i]);
        average[i] = uchar(row[i] - (above[i] >> 1));
        predicted[i] = up[i];  // Paeth with nothing on the left picks the byte above
    }
    for (int i = bpp; i < bytes; ++i) {
        const int a = row[i - bpp], b = above[i], c = above[i - bpp];
        sub[i] = uchar(row[i] - a);
        up[i] = uchar(row[i] - b);
        average[i] = uchar(row[i] - ((a + b) >> 1));
        const int p = a + b - c;
        const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        const int guess = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        predicted[i] = uchar(row[i] - guess);
    }
    for (int i = 0; i < bytes; ++i) {
        sums[0] += weight(row[i]);
        sums[1] += weight(sub[i]);
        sums[2] += weight(up[i]);
        sums[3] += weight(average[i]);
        sums[4] += weight(predicted[i]);
    }
    const uchar* candidates[5] = {row, sub, up, average, predicted};
    int chosen = 0;
    for (int type = 1; type < 5; ++type)
        if (sums[type] < sums[chosen]) chosen = type;
    out[0] = uchar(chosen);
    std::memcpy(out + 1, candidates[chosen], size_t(bytes));
}

struct Band {
    QByteArray deflated;
    uLong adler = 0;
    uLong length = 0;
    bool ok = false;
};

// How the picture's rows hold their pixels: bytes in PNG's order (R, G, B
// and maybe A), or 32-bit words 0xAARRGGBB (B, G, R, A in memory).
enum class Layout { pngOrder, words };

// Filters and deflates rows [first, last) of the picture; the band's stream
// ends on a byte boundary (or, for the last band, ends the whole stream).
Band deflateBand(const QImage& picture, Layout layout, int channels, int first, int last, bool final) {
    Band band;
    const int width = picture.width();
    const int bytes = width * channels;
    const int sourceBpp = picture.depth() / 8;
    const bool direct = layout == Layout::pngOrder && sourceBpp == channels;
    const qsizetype stride = qsizetype(bytes) + 1;
    std::vector<uchar> filtered, packed, packedAbove, zeros;
    std::array<std::vector<uchar>, 5> tries;
    try {
        filtered.resize(size_t(stride) * size_t(last - first));
        packed.resize(size_t(bytes));
        packedAbove.resize(size_t(bytes));
        zeros.resize(size_t(bytes));
    } catch (const std::bad_alloc&) {
        return band;
    }
    const auto rowOf = [&](int y, std::vector<uchar>& into) -> const uchar* {
        const uchar* source = picture.constScanLine(y);
        if (direct) return source;
        uchar* out = into.data();
        if (layout == Layout::words) {
            const auto* words = reinterpret_cast<const quint32*>(source);
            for (int x = 0; x < width; ++x, out += channels) {
                const quint32 p = words[x];
                out[0] = uchar(p >> 16);
                out[1] = uchar(p >> 8);
                out[2] = uchar(p);
                if (channels == 4) out[3] = uchar(p >> 24);
            }
        } else {
            if (sourceBpp == 4 && channels == 3) {
                for (int x = 0; x < width; ++x, out += 3, source += 4) {
                    out[0] = source[0];
                    out[1] = source[1];
                    out[2] = source[2];
                }
            } else {
                for (int x = 0; x < width; ++x) std::memcpy(out + x * channels, source + x * sourceBpp, size_t(channels));
            }
        }
        return into.data();
    };
    const uchar* above = first > 0 ? rowOf(first - 1, packedAbove) : zeros.data();
    for (int y = first; y < last; ++y) {
        const uchar* row = rowOf(y, packed);
        filterRow(row, above, bytes, channels, filtered.data() + size_t(y - first) * size_t(stride), tries);
        if (!direct) {
            std::swap(packed, packedAbove);
            above = packedAbove.data();
        } else {
            above = row;
        }
    }
    band.length = uLong(filtered.size());
    band.adler = adler32(adler32(0, nullptr, 0), filtered.data(), uInt(filtered.size()));

    z_stream z{};
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return band;
    try {
        band.deflated.resize(qsizetype(deflateBound(&z, uLong(filtered.size())) + 64));
    } catch (const std::bad_alloc&) {
        deflateEnd(&z);
        return band;
    }
    z.next_in = filtered.data();
    z.avail_in = uInt(filtered.size());
    z.next_out = reinterpret_cast<Bytef*>(band.deflated.data());
    z.avail_out = uInt(band.deflated.size());
    const int rc = deflate(&z, final ? Z_FINISH : Z_SYNC_FLUSH);
    band.ok = final ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0 && z.avail_out > 0);
    band.deflated.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return band;
}

bool handled(QImage::Format f) {
    switch (f) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_RGB888:
        return true;
    default:
        return false;
    }
}

// True when every pixel's alpha, the byte at `offset` of each 4-byte pixel, is 255.
bool allOpaque(const QImage& picture, int offset) {
    const int width = picture.width(), height = picture.height();
    for (int y = 0; y < height; ++y) {
        const uchar* row = picture.constScanLine(y) + offset;
        uchar all = 255;
        for (int x = 0; x < width; ++x) all &= row[x * 4];
        if (all != 255) return false;
    }
    return true;
}

}  // namespace

std::optional<QByteArray> encode(const QImage& picture) {
    if (picture.isNull() || !handled(picture.format()) || picture.colorSpace().isValid() ||
        !picture.textKeys().isEmpty())
        return std::nullopt;
    // The rows as PNG takes them: RGB for opaque pictures, else RGBA with
    // straight alpha. Opaque pictures are read as they are (premultiplied or
    // not makes no difference then); only see-through ones are converted.
    QImage rows = picture;
    Layout layout = Layout::pngOrder;
    int channels = 4;
    switch (picture.format()) {
    case QImage::Format_RGB32:
        layout = Layout::words;
        channels = 3;
        break;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGB888:
        channels = 3;
        break;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        layout = Layout::words;
        if (allOpaque(picture, Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0)) channels = 3;
        break;
    default:  // RGBA8888, straight or premultiplied
        if (allOpaque(picture, 3)) channels = 3;
        break;
    }
    if (channels == 4 && picture.format() != QImage::Format_RGBA8888 && picture.format() != QImage::Format_ARGB32) {
        rows = picture.convertToFormat(QImage::Format_RGBA8888);
        layout = Layout::pngOrder;
    }
    if (rows.isNull()) return std::nullopt;

    const int height = rows.height();
    QList<int> firsts;
    for (int y = 0; y < height; y += kBandRows) firsts.append(y);
    const int lastFirst = firsts.last();
    const QList<Band> bands = QtConcurrent::blockingMapped<QList<Band>>(firsts, [&](int first) {
        return deflateBand(rows, layout, channels, first, std::min(height, first + kBandRows), first == lastFirst);
    });

    QByteArray stream;
    uLong adler = 0;
    try {
        qsizetype total = 6;
        for (const Band& b : bands) total += b.deflated.size();
        stream.reserve(total);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    stream.append(char(0x78));
    stream.append(char(0x9C));
    for (qsizetype i = 0; i < bands.size(); ++i) {
        const Band& b = bands[i];
        if (!b.ok) return std::nullopt;
        stream.append(b.deflated);
        adler = i == 0 ? b.adler : adler32_combine(adler, b.adler, z_off_t(b.length));
    }
    put32(stream, quint32(adler));

    QByteArray out;
    out.append("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    put32(header, quint32(rows.width()));
    put32(header, quint32(height));
    header.append(char(8));                      // bits per channel
    header.append(char(channels == 3 ? 2 : 6));  // RGB or RGBA
    header.append(3, char(0));                   // deflate, adaptive filters, no interlace
    chunk(out, "IHDR", header.constData(), header.size());
    if (picture.dotsPerMeterX() > 0 && picture.dotsPerMeterY() > 0) {
        QByteArray resolution;
        put32(resolution, quint32(picture.dotsPerMeterX()));
        put32(resolution, quint32(picture.dotsPerMeterY()));
        resolution.append(char(1));  // per metre
        chunk(out, "pHYs", resolution.constData(), resolution.size());
    }
    constexpr qsizetype kChunk = qsizetype(1) << 20;
    for (qsizetype at = 0; at < stream.size(); at += kChunk)
        chunk(out, "IDAT", stream.constData() + at, std::min(kChunk, stream.size() - at));
    chunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace pictova::PngEncoder
