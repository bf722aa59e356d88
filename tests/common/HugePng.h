#pragma once
// Writing pictures far larger than memory would hold decoded, as small PNG
// files: rows are made one at a time and deflated straight into the file.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zlib.h>

#include <functional>

namespace pictova::testing {

inline void pngChunk(QFile& out, const char* type, const QByteArray& data) {
    const quint32 length = quint32(data.size());
    const uchar be[4] = {uchar(length >> 24), uchar(length >> 16), uchar(length >> 8), uchar(length)};
    out.write(reinterpret_cast<const char*>(be), 4);
    QByteArray body(type, 4);
    body += data;
    out.write(body);
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
    const uchar c[4] = {uchar(crc >> 24), uchar(crc >> 16), uchar(crc >> 8), uchar(crc)};
    out.write(reinterpret_cast<const char*>(c), 4);
}

// A w x h PNG of 8-bit grey (channels 1) or RGB (channels 3) samples; `row`
// fills the samples of row y (w * channels bytes).
inline bool writeHugePng(const QString& path, int w, int h, int channels,
                         const std::function<void(int y, uchar* samples)>& row) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    for (int i = 0; i < 4; ++i) {
        header[i] = char(w >> (24 - 8 * i));
        header[4 + i] = char(h >> (24 - 8 * i));
    }
    header[8] = 8;
    header[9] = channels == 1 ? 0 : 2;
    pngChunk(out, "IHDR", header);

    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    QByteArray line(1 + qsizetype(channels) * w, '\0');
    QByteArray buffer(1 << 20, '\0');
    auto drain = [&](int flush) {
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            const qsizetype made = buffer.size() - z.avail_out;
            if (made > 0) pngChunk(out, "IDAT", buffer.left(made));
        } while (z.avail_out == 0);
    };
    for (int y = 0; y < h; ++y) {
        row(y, reinterpret_cast<uchar*>(line.data()) + 1);
        z.next_in = reinterpret_cast<Bytef*>(line.data());
        z.avail_in = uInt(line.size());
        drain(Z_NO_FLUSH);
    }
    drain(Z_FINISH);
    deflateEnd(&z);
    pngChunk(out, "IEND", {});
    return out.error() == QFile::NoError;
}

}  // namespace pictova::testing
