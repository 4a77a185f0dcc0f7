%PROJECTION_TREE_EVAL  Leaf reached by each sample in a tree of projections.
%   LEAVES = PROJECTION_TREE_EVAL(NODE_PROJECTION, NODE_THRESHOLD,
%   NODE_CHILDREN, SAMPLES, DIRECTIONS, MEAN) sends every sample column
%   down a tree of linear projections and returns the leaf each one
%   reaches. At inner node n the centred sample x - MEAN is projected on
%   direction p = NODE_PROJECTION(n):
%     v = sum over i, in order, of (x(i) - MEAN(i))*DIRECTIONS(i, p),
%   and the sample goes to NODE_CHILDREN(n, 1) when v <= NODE_THRESHOLD(n),
%   else to NODE_CHILDREN(n, 2). A sample computes each direction at most
%   once, however many nodes on its path name it.
%
%   Arguments (real full double arrays; none is changed)
%     NODE_PROJECTION  one entry per node (nodes counted from 1): the
%                      direction (column of DIRECTIONS, from 1) the node
%                      tests; 0 marks a leaf
%     NODE_THRESHOLD   one entry per node: the split threshold
%     NODE_CHILDREN    Mn x 2: row n holds node n's children, column 1
%                      taken when the projection is <= the threshold,
%                      column 2 when greater
%     SAMPLES          D x N, one sample per column
%     DIRECTIONS       D x K, one direction per column
%     MEAN             at least D elements, subtracted from every sample
%   Node entries are read by truncation toward zero (fix). Before anything
%   is made the tree is walked from node 1 through both children of every
%   inner node it reaches: every node reached must lie within
%   NODE_PROJECTION, NODE_THRESHOLD and the rows of NODE_CHILDREN, every
%   inner node's direction in 1..K, and no path may come back to a node on
%   it.
%
%   Results
%     LEAVES   1 x N: the index of the leaf each sample reaches
%
%   In place
%     Nothing: every argument is only read.
%
%   Errors
%     nanomex:projection_tree_eval:nargin      fewer than 6 arguments
%     nanomex:projection_tree_eval:nargout     more than 1 result requested
%     nanomex:projection_tree_eval:argClass    an argument is not a real
%                                              full double array
%     nanomex:projection_tree_eval:argShape    DIRECTIONS without D rows, or
%                                              NODE_CHILDREN with fewer than
%                                              2 columns when the root is an
%                                              inner node
%     nanomex:projection_tree_eval:argSize     MEAN with fewer than D
%                                              elements, no root node; 2^31
%                                              or more rows or columns
%     nanomex:projection_tree_eval:indexRange  a direction or child index
%                                              out of range
%     nanomex:projection_tree_eval:cycle       a path that comes back to a
%                                              node on it
%     nanomex:outOfMemory                      the result or working memory
%                                              could not be allocated
%     nanomex:internal                         an unexpected failure in the
%                                              module
%     nanomex:notBuilt                         the compiled module is not on
%                                              the path
%
%   Example
%     % the root splits on direction 1 at threshold 0; nodes 2, 3 are leaves
%     leaves = projection_tree_eval([1 0 0], [0 0 0], [2 3; 0 0; 0 0], ...
%                                   [0.5 0 -1], 1, 0)
%     % leaves = [3 2 2]
%
%   See also NANOMEX_ERRORS, NANOMEX_DEMO.

function leaves = projection_tree_eval(varargin)
nanomex_not_built('projection_tree_eval');
end

%!assert (projection_tree_eval ([1 0 0], [0 0 0], [2 3; 0 0; 0 0], [0.5 0 -1], 1, 0), [3 2 2])

%!demo
%! % a depth-2 tree: split on x(1), then on x(2); four leaves, 4..7
%! proj = [1 2 2 0 0 0 0];  thr = zeros (1, 7);
%! kids = [2 3; 4 5; 6 7; zeros(4, 2)];
%! S = randn (2, 500);
%! leaves = projection_tree_eval (proj, thr, kids, S, eye (2), [0; 0]);
%! scatter (S(1, :), S(2, :), 8, leaves); title ("leaf of each sample");
%! accumarray (leaves', 1)'(4:7)    % samples per leaf
