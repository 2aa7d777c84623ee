// Code page 932 decoding: every character that decodes encodes back, to
// bytes that decode to the same text.

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QString text = platform::cp932::Decode(fuzz::Bytes(data, size));
    text.remove(QChar(0xFFFD));  // what did not decode
    const std::optional<QByteArray> bytes = platform::cp932::Encode(text);
    FUZZ_CHECK(bytes.has_value());
    FUZZ_CHECK(platform::cp932::Decode(*bytes) == text);
    return 0;
}
