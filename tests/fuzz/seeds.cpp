// Writes seed inputs for a module's fuzzer, in the fuzz input format: every
// call the registry (tests/calls.h) lists for the module, and each of
// them again with an argument it writes replaced by an earlier double
// argument (the same array passed twice, which the module must refuse).
// A module without registered calls is an error.   fuzz_seeds <module> <folder>
#include "call_codec.h"
#include "calls.h"

#include <cstdio>
#include <string>
#include <vector>

using fuzzcall::Encoder;

namespace {

std::vector<std::string> seeds(const std::string& m)
{
    std::vector<std::string> s;
    for (const calls::Call& c : calls::of(m)) {
        const std::vector<calls::Value>& args = c.args;
        const std::vector<size_t>& writes = c.writes;
        // shared = 0: as registered; otherwise the position written that is
        // passed as argument `earlier` again
        for (size_t shared = 0; shared <= writes.size(); ++shared) {
            size_t earlier = 0;
            if (shared > 0) {
                for (size_t k = 1; k < writes[shared - 1]; ++k)
                    if (args[k - 1].cls == mxDOUBLE_CLASS) { earlier = k; break; }
                if (earlier == 0) continue;
            }
            Encoder e(c.nlhs, static_cast<int>(args.size()));
            for (size_t k = 1; k <= args.size(); ++k) {
                const calls::Value& v = args[k - 1];
                if (shared > 0 && k == writes[shared - 1]) {
                    e.again(static_cast<int>(earlier));
                } else if (v.cls == mxINT32_CLASS) {
                    e.ints(v.dims, std::vector<int32_t>(v.v.begin(), v.v.end()));
                } else {
                    e.doubles(v.dims, v.v);
                }
            }
            s.push_back(e.bytes());
        }
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds <module> <folder>\n");
        return 2;
    }
    std::vector<std::string> s = seeds(argv[1]);
    if (s.empty()) {
        std::fprintf(stderr, "fuzz_seeds: %s has no calls in tests/calls.h\n", argv[1]);
        return 1;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        std::string path = std::string(argv[2]) + "/seed-" + std::to_string(i);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) { std::perror(path.c_str()); return 1; }
        std::fwrite(s[i].data(), 1, s[i].size(), f);
        std::fclose(f);
    }
    std::printf("%s: %zu seed calls\n", argv[1], s.size());
    return 0;
}
