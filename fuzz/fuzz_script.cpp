// A --script file's text: the reader accepts it or names what is wrong; it
// never aborts, however deep, long or strange the JSON.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCommon.h"
#include "ScriptRunner.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto script = app::ScriptRunner::FromText(text, error);
    fuzzing::Check(script ? error.empty() : !error.empty());
    if (script)
        fuzzing::Check(script->currentStep() == 0 && !script->finished());
    return 0;
}
