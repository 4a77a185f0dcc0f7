%COLUMN_SWAP  Exchange matrix columns in place, one per index entry.
%   COLUMN_SWAP(A, P) exchanges, for c = 1, 2, ..., N in turn (N = columns
%   of A), column c of A with column P(c). The exchanges run one after
%   another, each on the matrix the earlier ones left: P is a sequence of
%   transpositions, like the pivot vector of an LU factorisation applied to
%   columns, not a permutation applied at once. Columns u, v, z with
%   P = [3 1 2] end as v, u, z (A(:, P) would give z, u, v).
%
%   Arguments
%     A   real full double matrix, M x N: its columns are exchanged in place
%     P   int32, at least N elements (any shape; entries after the N-th are
%         ignored), each of the first N in 1..N
%
%   Results
%     None: A itself changes. Values move unchanged (NaN and Inf too).
%
%   In place
%     COLUMN_SWAP writes into the storage of A without copying it, and
%     cannot tell whose storage that is. Pass as A only an array made fresh
%     right before the call, or call COLUMN_SWAP_FRESH, which returns the
%     exchanged matrix as a new array and changes no variable:
%       A = zeros(size(V)) + V;  column_swap(A, P);      % safe
%     What else shares storage, in Octave and MATLAB: see NANOMEX_IN_PLACE.
%     An A that shares storage with P is refused (aliased).
%
%   Errors
%     nanomex:column_swap:nargin      fewer than 2 arguments
%     nanomex:column_swap:nargout     a result was requested
%     nanomex:column_swap:argClass    A not a real full double array, P not
%                                     int32
%     nanomex:column_swap:argSize     P with fewer than N elements; 2^31 or
%                                     more rows or columns
%     nanomex:column_swap:indexRange  an entry outside 1..N (checked before
%                                     the first exchange)
%     nanomex:column_swap:aliased     A shares storage with P
%     nanomex:outOfMemory             working memory could not be allocated
%     nanomex:internal                an unexpected failure in the module
%     nanomex:notBuilt                the compiled module is not on the path
%   A refused call leaves A unchanged.
%
%   Example
%     A = zeros(2, 3) + [1 3 5; 2 4 6];   % columns u, v, z
%     column_swap(A, int32([3 1 2]));
%     A                                   % [3 1 5; 4 2 6]: v, u, z
%
%   See also NANOMEX_IN_PLACE, NANOMEX_ERRORS, COLUMN_SWAP_FRESH, LU.

function column_swap(varargin)
nanomex_not_built('column_swap');
end

%!test
%! A = zeros (2, 3) + [1 3 5; 2 4 6];
%! column_swap (A, int32 ([3 1 2]));
%! assert (A, [3 1 5; 4 2 6]);

%!test
%! % the safe pattern leaves the source of the values alone
%! V = [1 3 5; 2 4 6];
%! A = zeros (2, 3) + V;
%! column_swap (A, int32 ([3 1 2]));
%! assert (V, [1 3 5; 2 4 6]);

%!demo
%! % exchange column c with column P(c), c = 1..N in turn, in place
%! A = zeros (2, 4) + [1 3 5 7; 2 4 6 8]
%! column_swap (A, int32 ([4 1 2 3]));
%! A
