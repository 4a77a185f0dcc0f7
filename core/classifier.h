// Checks the classifier modules share (logistic_objective and the two-layer
// network's modules): weights with one row per class, and a label per
// sample that names one of those classes.
#ifndef NANOMEX_CLASSIFIER_H
#define NANOMEX_CLASSIFIER_H

#include "gateway.h"

namespace classifier {

// The weights in argument pos (one row per class) need a class once the
// samples in argument samples_pos (one per column) are not none.
inline void classes_for(const Gate& g, int pos, const char* name, int samples_pos,
                        const char* samples_name)
{
    if (g.rows(pos) == 0 && g.columns(samples_pos) > 0)
        g.fail(pos, name, "argShape",
               "needs at least 1 row (one per class) when %s has samples, got 0 rows",
               samples_name);
}

// The first n elements of the double labels in argument pos, truncated
// toward zero, lie in 1..k (NaN and infinities are refused).
inline void labels_in_range(const Gate& g, int pos, const char* name, long long n, long long k)
{
    const double* v = static_cast<const double*>(mxGetData(g.arg(pos)));
    for (long long t = 0; t < n; ++t) {
        const double label = v[t];
        if (!(label >= 1.0 && label < static_cast<double>(k) + 1.0))
            g.fail(pos, name, "labelRange",
                   "element %lld is %g; every label must lie in 1..%lld (one per class)", t + 1,
                   label, k);
    }
}

} // namespace classifier

#endif
