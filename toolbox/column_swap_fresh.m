%COLUMN_SWAP_FRESH  Column exchanges of COLUMN_SWAP, as a new array.
%   B = COLUMN_SWAP_FRESH(A, P) returns A with its columns exchanged as
%   COLUMN_SWAP(A, P) would exchange them, and leaves A, and every variable
%   that shares its storage, unchanged. It copies A into fresh storage, calls
%   COLUMN_SWAP on the copy and returns it: value semantics at the cost of
%   one copy of A.
%
%   Arguments, errors: as for COLUMN_SWAP (the errors come from it).
%
%   Example
%     A = [1 3 5; 2 4 6];
%     B = column_swap_fresh(A, int32([3 1 2]))   % [3 1 5; 4 2 6]; A unchanged
%
%   See also COLUMN_SWAP.

function B = column_swap_fresh(A, P)
B = nanomex_fresh_copy(A);
column_swap(B, P);
end

%!test
%! A = [1 3 5; 2 4 6]; S = A;
%! for k = 1:2           % a literal in a loop: the same result every time
%!   B = column_swap_fresh (A, int32 ([3 1 2]));
%!   assert (B, [3 1 5; 4 2 6]);
%! end
%! assert (A, S);
%! assert (eye (3), [1 0 0; 0 1 0; 0 0 1]);
%! assert (column_swap_fresh (eye (3), int32 ([2 2 3])), [0 1 0; 1 0 0; 0 0 1]);
%! assert (column_swap_fresh (1:3, int32 ([3 2 3])), [3 2 1]);
%! assert (1 ./ column_swap_fresh ([-0 1], int32 ([2 2])), [1 -Inf]);   % signed zero kept
%!error <P> column_swap_fresh ([1 2], int32 ([3 1]))
