// libFuzzer harness: any bytes as the language file, loaded and looked up.

#include "FuzzSupport.h"
#include "platform/ULanguage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    LoadLanguageText(fuzz::Bytes(data, size));
    if (LanguageLoaded()) {
        LangText(QStringLiteral("Caption"), QStringLiteral("fallback"));
        LangText(QString());
    }
    ReleaseLanguage();
    return 0;
}
