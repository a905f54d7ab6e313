// libFuzzer harness: any bytes as a picture file, made into a small copy of each output type. A
// picture that declares a size beyond the library's pixel budget must be refused before its
// pixels are allocated; the run's memory limit catches one that is not.

#include "FuzzSupport.h"
#include "VexaImageProcessing.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::u16string source = fuzz::WriteInput(QStringLiteral("picture"), data, size).toStdU16String();
    const int type = size ? data[size - 1] % 3 : VEXA_OUT_PNG;
    const std::u16string dest = (fuzz::Folder() + QStringLiteral("/copy")).toStdU16String();
    VexaSetImageSize(source.c_str(), dest.c_str(), 64, 48, type, 80);
    return 0;
}
