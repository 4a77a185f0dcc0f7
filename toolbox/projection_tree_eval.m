% PROJECTION_TREE_EVAL  Send every sample column down a tree of linear projections; return the leaves reached.
%
% leaves = projection_tree_eval (node_projection, node_threshold, node_children, samples, directions, mean)
%
% Arguments (all double)
%   node_projection  one entry per node (nodes counted from 1): the direction
%                    (column of directions, from 1) the node tests; 0 marks a leaf.
%   node_threshold   one entry per node: the split threshold.
%   node_children    Mn x 2: row n holds node n's children, column 1 taken when
%                    the projection is <= the threshold, column 2 when it is greater.
%   samples          D x N, one sample per column.
%   directions       D x K, one direction per column.
%   mean             at least D elements, subtracted from every sample.
%   Node entries are read by truncation toward zero (fix).
%
% Result
%   leaves           1 x N double: the index of the leaf each sample reaches.
%   At node n the centred sample x - mean is projected on direction p:
%   v = sum over i, in order, of (x(i) - mean(i))*directions(i, p). A sample
%   computes each direction at most once, however many nodes on its path name it.
%
% Before anything is made, the tree is walked from node 1 through both
% children of every inner node it reaches; every node reached must lie within
% node_projection, node_threshold and the rows of node_children, every inner
% node's direction in 1..K, and no path may come back to a node on it.
%
% Errors (identifier nanomex:projection_tree_eval:<reason>)
%   nargin, nargout  fewer than 6 arguments, more than 1 result
%   argClass    an argument that is not a real full double array
%   argShape    directions without D rows, node_children with fewer than 2
%               columns (when the root is an inner node)
%   argSize     mean with fewer than D elements, or no root node
%   indexRange  a direction or child index out of range, as above
%   cycle       a path that comes back to a node on it
%
% Not in place: the arguments are only read.
%
% Example
%   % the root splits on direction 1 at threshold 0; nodes 2 and 3 are leaves
%   leaves = projection_tree_eval ([1 0 0], [0 0 0], [2 3; 0 0; 0 0], [0.5 0 -1], 1, 0)
%   % leaves = [3 2 2]
function leaves = projection_tree_eval (varargin)
  error ("nanomex:notBuilt", ["projection_tree_eval: the compiled module is missing from the path.\n", ...
         "Build it with 'make' at the top of the nanomex source tree, then run\n", ...
         "addpath build/octave toolbox  (from that folder)."]);
end

%!assert (projection_tree_eval ([1 0 0], [0 0 0], [2 3; 0 0; 0 0], [0.5 0 -1], 1, 0), [3 2 2])
