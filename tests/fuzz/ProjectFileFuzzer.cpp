// libFuzzer harness: any bytes as a project file, loaded as a whole project; a project that loads
// is saved and loaded again, and must read back.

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
    const QString path = fuzz::WriteInput(QStringLiteral("in.vlpj"), data, size);
    TProjItem project;
    try {
        project.LoadFromFile(path);
    } catch (const AppError &) {
        return 0;
    }
    const QString again = fuzz::Folder() + QStringLiteral("/again.vlpj");
    try {
        project.SaveToFile(again);
        TProjItem reread;
        reread.LoadFromFile(again);
    } catch (const AppError &error) {
        std::fprintf(stderr, "a loaded project does not read back: %s\n", error.what());
        std::abort();
    }
    return 0;
}
