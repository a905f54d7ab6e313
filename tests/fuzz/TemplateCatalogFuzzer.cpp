// libFuzzer harness: any bytes as the template catalogue, looked up by a few template numbers.

#include "FuzzSupport.h"
#include "templates/TemplateCatalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray catalog = fuzz::Bytes(data, size);
    for (int id : {0, 1, 3, 7, -1, 2147483647})
        FindTemplateEntryInText(catalog, id);
    return 0;
}
