#include "JsonReader.h"

#include "TestHelpers.h"

namespace tabulon::testing {

Json readJson(const std::filesystem::path& path)
{
    return JsonReader(readFile(path)).document();
}

}  // namespace tabulon::testing
