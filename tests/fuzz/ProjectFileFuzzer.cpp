// libFuzzer harness: any bytes as a project document, loaded as a whole project; a project that
// loads is written out and loaded again, and must read back.

#include "FuzzSupport.h"
#include "platform/AppError.h"
#include "project/UDataDef.h"

#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::Folder();
    TBaseProj::SetVersionSource([] { return QStringLiteral("2.2.3.414"); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TProjItem project;
    try {
        project.ReadXMLText(fuzz::Bytes(data, size));
    } catch (const AppError &) {
        return 0;
    }
    try {
        TProjItem reread;
        reread.ReadXMLText(project.XMLText());
    } catch (const AppError &error) {
        std::fprintf(stderr, "a loaded project does not read back: %s\n", error.what());
        std::abort();
    }
    return 0;
}
