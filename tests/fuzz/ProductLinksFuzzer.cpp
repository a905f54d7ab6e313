// libFuzzer harness: any bytes as the INI file of the product links, read and looked up.

#include "FuzzSupport.h"
#include "platform/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const IniFile links = IniFile::FromText(fuzz::Bytes(data, size));
    for (const char *key : {"home", "buy", "support", ""}) {
        links.contains(QStringLiteral("link"), QString::fromLatin1(key));
        links.value(QStringLiteral("link"), QString::fromLatin1(key), QStringLiteral("fallback"));
    }
    return 0;
}
