// The arguments the two-layer network's modules share: X (D x S, one sample
// per column), y (a label 1..K per sample), W2 (K x H), W1 (H x D) and w (a
// weight per sample), in positions 1 to 5. Checked in two steps so that a
// module can check arguments of its own in between.
#ifndef NANOMEX_NETWORK_H
#define NANOMEX_NETWORK_H

#include "classifier.h"
#include "gateway.h"

// Every one a real full double array.
inline void check_network_classes(const Gate& g)
{
    g.realDouble(1, "X");
    g.realDouble(2, "y");
    g.realDouble(3, "W2");
    g.realDouble(4, "W1");
    g.realDouble(5, "wt");
}

// Shapes that fit one another, and every label of the S samples in 1..K.
inline void check_network_shapes(const Gate& g)
{
    const long long D = g.rows(1), S = g.columns(1);
    g.columnsEqual(4, "W1", D, "one per row of X");
    g.columnsEqual(3, "W2", g.rows(4), "one per row of W1");
    classifier::classes_for(g, 3, "W2", 1, "X");
    g.atLeastElements(2, "y", S, "one label per column of X");
    g.atLeastElements(5, "wt", S, "one weight per column of X");
    classifier::labels_in_range(g, 2, "y", S, g.rows(3));
}

#endif
