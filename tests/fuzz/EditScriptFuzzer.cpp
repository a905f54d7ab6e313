// libFuzzer harness: any bytes as an edit script, read into an editing context without a window.

#include "FuzzSupport.h"
#include "VexaImageProcessing.h"

#include <string>

namespace {
EditHandle *g_handle = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::Folder();
    g_handle = VexaInitImageProcessing(nullptr, nullptr, nullptr, nullptr);
    return g_handle ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::u16string path = fuzz::WriteInput(QStringLiteral("script.xml"), data, size).toStdU16String();
    VexaLoadFromXML(path.c_str(), g_handle);
    return 0;
}
