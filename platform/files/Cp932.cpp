#include "platform/files/Cp932.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace platform::cp932 {
namespace {

// One conversion descriptor per direction; iconv_t is not thread-safe, but
// the program converts on its one user-interface thread only.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; on an invalid or unconvertible sequence calls
    // onBad(out, in, left) which either consumes input or returns false.
    template <typename OnBad>
    bool Run(const QByteArray& in, QByteArray& out, OnBad onBad) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.constData());
        size_t left = static_cast<size_t>(in.size());
        char buffer[4096];
        while (left > 0) {
            char* dst = buffer;
            size_t room = sizeof buffer;
            size_t rc = iconv(cd_, &src, &left, &dst, &room);
            out.append(buffer, dst - buffer);
            if (rc != static_cast<size_t>(-1)) continue;
            if (errno == E2BIG) continue;
            if (!onBad(out, src, left)) return false;
        }
        return true;
    }

private:
    iconv_t cd_;
};

Converter& ToCp932() {
    static Converter c("CP932", "UTF-8");
    return c;
}

Converter& FromCp932() {
    static Converter c("UTF-8", "CP932");
    return c;
}

}  // namespace

std::optional<QByteArray> Encode(const QString& text) {
    QByteArray out;
    out.reserve(text.size() * 2);
    bool ok = ToCp932().Run(text.toUtf8(), out, [](QByteArray&, char*&, size_t&) { return false; });
    if (!ok) return std::nullopt;
    return out;
}

bool CanEncode(const QString& text) { return Encode(text).has_value(); }

bool RoundTrips(const QString& text) {
    const std::optional<QByteArray> bytes = Encode(text);
    return bytes && Decode(*bytes) == text;
}

QString Decode(const QByteArray& bytes) {
    QByteArray utf8;
    utf8.reserve(bytes.size() * 3 / 2);
    FromCp932().Run(bytes, utf8, [](QByteArray& out, char*& src, size_t& left) {
        // Skip one bad byte (a lead byte with a bad trail, or a stray byte).
        out.append("\xEF\xBF\xBD");
        ++src;
        --left;
        return true;
    });
    return QString::fromUtf8(utf8);
}

}  // namespace platform::cp932
