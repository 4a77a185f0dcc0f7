%COLUMN_SWAP_FRESH  Column exchanges of COLUMN_SWAP, as a new array.
%   B = COLUMN_SWAP_FRESH(A, P) returns A with its columns exchanged as
%   COLUMN_SWAP(A, P) would exchange them, and leaves A, and every variable
%   that shares its storage, unchanged. It copies A into fresh storage, calls
%   COLUMN_SWAP on the copy and returns it: value semantics at the cost of
%   one copy of A.
%
%   Arguments: as for COLUMN_SWAP; arguments after P are ignored.
%
%   Errors
%     Exactly those of COLUMN_SWAP(A, P), identifier and message, raised by
%     COLUMN_SWAP itself, and all before A is copied: COLUMN_SWAP first
%     checks the call with an empty stand-in that has A's columns. An A that
%     is not a real full double array with fewer than 2^31 rows and columns
%     (a struct, cell, function handle, single, logical, char, sparse, or a
%     complex array even with a zero imaginary part) is not copied: it goes
%     to COLUMN_SWAP as it is, which refuses it
%     (nanomex:column_swap:argClass or argSize) before it writes anything.
%     Too few arguments give nanomex:column_swap:nargin. A copy that cannot
%     be made gives nanomex:outOfMemory. B is never refused as aliased: it
%     is fresh.
%
%   Example
%     A = [1 3 5; 2 4 6];
%     B = column_swap_fresh(A, int32([3 1 2]))   % [3 1 5; 4 2 6]; A unchanged
%
%   See also COLUMN_SWAP.

function B = column_swap_fresh(varargin)
B = nanomex_fresh_call('column_swap', varargin, 1);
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
