// Writes seed inputs for a module's fuzzer: valid calls like those of the
// tests, in the fuzz input format.   fuzz_seeds <module> <folder>
#include "call_codec.h"

#include <cstdio>
#include <string>
#include <vector>

using fuzzcall::Encoder;

namespace {

std::vector<double> seq(size_t n, double a = 1, double step = 1)
{
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = a + step * double(i);
    return v;
}

std::vector<std::string> calls(const std::string& m)
{
    std::vector<std::string> s;
    if (m == "squash_interp") {
        s.push_back(Encoder(1, 1).doubles({1, 5}, {9.25, 9.5, 10.5, -12, 0.5}).bytes());
        s.push_back(Encoder(0, 1).doubles({2, 3, 2}, seq(12, -3, 0.5)).bytes());
    } else if (m == "matmul_probe") {
        s.push_back(Encoder(0, 2).doubles({2, 2}, {1, 3, 2, 4}).doubles({2, 1}, {5, 6}).bytes());
        s.push_back(Encoder(0, 2).doubles({1, 3}, {1, 2, 3}).doubles({4, 2}, seq(8)).bytes());
    } else if (m == "perceptron_objective" || m == "perceptron_train") {
        // D = 3, S = 4, H = 2, K = 3
        Encoder e(3, m == "perceptron_train" ? 6 : 5);
        e.doubles({3, 4}, {0.5, -1, 2, 1, 0, -0.5, 0.25, 2, 1, -1, 1, 0})
         .doubles({1, 4}, {1, 2, 3, 2.7})
         .doubles({3, 2}, {0.5, -0.5, 0.25, 1, -1, 0.5})
         .doubles({2, 3}, {0.5, -0.5, 0.25, 1, -1, 0.5})
         .doubles({1, 4}, {1, 1, 0.5, 2});
        if (m == "perceptron_train") e.scalar(0.5);
        s.push_back(e.bytes());
        Encoder one(3, m == "perceptron_train" ? 6 : 5);
        one.scalar(1).scalar(2).doubles({2, 1}, {0.5, -0.5}).scalar(0.3).scalar(1);
        if (m == "perceptron_train") one.scalar(0.5);
        s.push_back(one.bytes());
    } else if (m == "logistic_objective") {
        s.push_back(Encoder(2, 4).doubles({2, 1}, {1, 2}).scalar(2).doubles({2, 2}, {0, 0, 0, 0})
                        .scalar(3).bytes());
        s.push_back(Encoder(2, 4).doubles({3, 4}, seq(12, -1, 0.25)).doubles({1, 4}, {1, 2, 3, 1})
                        .doubles({3, 3}, seq(9, -1, 0.3)).doubles({4, 1}, {1, 2, 0, -1}).bytes());
    } else if (m == "patch_gather" || m == "patch_project") {
        // r = 1, H = 2, W = 1, C = 2: a 4 x 3 x 2 image
        Encoder e(0, m == "patch_project" ? 8 : 6);
        e.doubles({4, 3, 2}, seq(24)).doubles({m == "patch_project" ? 3u : 18u, 2}, {})
         .setting(1).setting(2).setting(1).setting(2);
        if (m == "patch_project") e.doubles({3, 18}, seq(54, -1, 0.05)).doubles({18, 1}, seq(18, 0, 0.1));
        s.push_back(e.bytes());
        Encoder z(0, m == "patch_project" ? 8 : 6);
        z.doubles({3, 3}, seq(9)).doubles({m == "patch_project" ? 2u : 9u, 1}, {})
         .setting(1).setting(1).setting(1).setting(1);
        if (m == "patch_project") z.doubles({2, 9}, seq(18, 0, 0.5)).doubles({9, 1}, {});
        s.push_back(z.bytes());
    } else if (m == "patch_gather_column" || m == "patch_gather_column_subsampled") {
        const bool sub = m == "patch_gather_column_subsampled";
        Encoder e(0, sub ? 8 : 7);
        e.doubles({6, 6, 1}, seq(36)).doubles({25, 2}, {}).setting(2).setting(2).setting(2)
         .setting(1).setting(2);
        if (sub) e.setting(2);
        s.push_back(e.bytes());
    } else if (m == "projection_tree_eval") {
        s.push_back(Encoder(1, 6).doubles({3, 1}, {1, 0, 0}).doubles({3, 1}, {0.5, 0, 0})
                        .doubles({3, 2}, {2, 0, 0, 3, 0, 0}).doubles({2, 3}, {1, 0, 0, 1, 0.25, 0.25})
                        .doubles({2, 1}, {1, 0}).doubles({2, 1}, {0, 0}).bytes());
        s.push_back(Encoder(1, 6).doubles({5, 1}, {1, 2, 0, 0, 0}).doubles({5, 1}, {0, 0.5, 0, 0, 0})
                        .doubles({5, 2}, {2, 4, 0, 0, 0, 3, 5, 0, 0, 0})
                        .doubles({2, 4}, {1, 2, -1, 0, 0.5, 0.5, 3, -3})
                        .doubles({2, 2}, {1, 0, 0, 1}).doubles({2, 1}, {0.5, 0}).bytes());
    } else if (m == "column_swap") {
        s.push_back(Encoder(0, 2).doubles({2, 3}, seq(6)).ints({1, 3}, {3, 1, 2}).bytes());
        s.push_back(Encoder(0, 2).doubles({1, 2}, {1, 2}).ints({1, 2}, {2, 2}).bytes());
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
    std::vector<std::string> s = calls(argv[1]);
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
