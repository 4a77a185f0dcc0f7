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
%     What other arrays passed as A do, in Octave 7.3 (as tested):
%       - the write reaches the storage of the variable A, and so every
%         variable that shares it (B = A, a struct field or a cell element
%         assigned A, B(:) = A), for: A itself or any of those; A(:) and
%         A(:, :); a range of columns A(:, 2:3) or one column A(:, k); a
%         range within one column A(2:3, k); a linear range A(4:9);
%         reshape(A, ...), double(A), full(A), [A], squeeze(A); the
%         transpose of a vector (A' or A.' of a row or a column);
%       - a variable that holds a literal (A = [1 2 3], A = 5) shares the
%         literal's storage with the program text: the next run of that line
%         starts from the written values;
%       - the write is lost (the module gets a copy) for: an index vector
%         A(:, [2 3]); some of the rows A(1:2, :); one element A(k); the
%         transpose of a matrix; arithmetic (A + 0, -A); a range (1:n), eye,
%         diag, a permutation matrix.
%     In MATLAB: MathWorks documents that B = A shares storage until one of
%     the two is changed, and that a MEX file must not change its inputs; it
%     does not document which other expressions pass a variable's own
%     storage to a MEX file, so that is unknown: use COLUMN_SWAP_FRESH
%     there.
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
%   Out of memory: Octave makes a full copy of an argument held in a compact
%   form (a range such as 1:n, eye, diag, a permutation matrix) when the
%   module first reads it; when the process has no room for the copy, Octave
%   raises its own error, Octave:bad-alloc ("out of memory or dimension too
%   large for Octave's index type") or an error without identifier
%   ("column_swap: failed to allocate N bytes of memory").
%
%   Example
%     A = zeros(2, 3) + [1 3 5; 2 4 6];   % columns u, v, z
%     column_swap(A, int32([3 1 2]));
%     A                                   % [3 1 5; 4 2 6]: v, u, z
%
%   See also COLUMN_SWAP_FRESH, LU.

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
