% COLUMN_SWAP  Exchange the columns of a matrix in place, one exchange per entry of an index vector.
%
% column_swap (A, P)
%
% For c = 1, 2, ..., N in turn (N = columns of A), exchanges column c of A
% with column P(c). The exchanges run one after another, each on the matrix
% the earlier ones left: P is a sequence of transpositions, like the pivot
% vector of an LU factorisation applied to columns, not a permutation applied
% at once. Example: columns u, v, z with P = [3 1 2] end as v, u, z
% (A(:, P) would give z, u, v).
%
% Arguments
%   A   double matrix, M x N: its columns are exchanged in place.
%   P   int32, at least N elements (any shape; entries after the N-th are
%       ignored), each of the first N in 1..N.
%
% Result: none. Values move unchanged (NaN and Inf too).
%
% Errors (identifier nanomex:column_swap:<reason>)
%   nargin, nargout  fewer than 2 arguments, a result requested
%   argClass    A not a real full double array, P not int32
%   argSize     P with fewer than N elements
%   indexRange  an entry outside 1..N (checked before the first exchange)
%
% In place: the module writes into the storage of argument 1 (A). MATLAB and
% Octave share an array's storage between variables until one of them is
% written, so the write reaches every variable that shares the array: after
% B = A, or through struct fields, cell elements or A(:), B changes too.
% An argument that arrives as a copy (a range such as 1:3, a transpose, an
% arithmetic result) receives the write in the copy, and it is lost.
% Assigning A(:) = V into a fresh A shares V's storage as well, so V would
% change with A. Safe pattern: create the array fresh from an arithmetic
% result right before the call, and pass it as a plain variable:
%     A = zeros (m, n) + values; column_swap (A, P);
%
% Example
%   A = zeros (2, 3) + [1 3 5; 2 4 6];   % columns u, v, z
%   column_swap (A, int32 ([3 1 2]));
%   A                                    % [3 1 5; 4 2 6]: v, u, z
%
% See also lu.
function column_swap (varargin)
  error ("nanomex:notBuilt", ["column_swap: the compiled module is missing from the path.\n", ...
         "Build it with 'make' at the top of the nanomex source tree, then run\n", ...
         "addpath build/octave toolbox  (from that folder)."]);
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
