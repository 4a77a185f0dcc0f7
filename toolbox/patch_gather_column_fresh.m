%PATCH_GATHER_COLUMN_FRESH  Patches of one image column, as a new matrix.
%   P = PATCH_GATHER_COLUMN_FRESH(IMAGE, RADIUS, HEIGHT, WIDTH, PLANES, COLUMN)
%   returns the L x HEIGHT matrix, L = PLANES*(2*RADIUS+1)^2, that
%   PATCH_GATHER_COLUMN writes for interior column COLUMN. It creates P with
%   zeros and calls PATCH_GATHER_COLUMN on it, so no variable of the caller
%   is written.
%
%   Arguments: as for PATCH_GATHER_COLUMN without its PATCHES argument;
%   arguments after COLUMN are ignored.
%
%   Errors
%     Exactly those of PATCH_GATHER_COLUMN for these arguments with a fresh
%     patch matrix as its argument 2: the same identifier and message (which
%     numbers the arguments as PATCH_GATHER_COLUMN does), raised by
%     PATCH_GATHER_COLUMN itself, and before P is made: PATCH_GATHER_COLUMN
%     first checks the call with a 0 x 0 patch matrix, and P is made only
%     once that check has passed everything but the patch matrix's size. So,
%     with nothing allocated, fewer than 6 arguments give
%     nanomex:patch_gather_column:nargin (its message counts the patch
%     matrix too); an IMAGE that is not a real full double array, or a
%     setting that is not int32 (a struct, cell, function handle, double,
%     logical, char, or a complex array even with a zero imaginary part),
%     gives nanomex:patch_gather_column:argClass; an empty setting, or an
%     IMAGE with fewer than Hp*Wp*C elements however large the settings,
%     gives nanomex:patch_gather_column:argSize; and so on.
%     A P of 2^31 or more rows or columns is refused as PATCH_GATHER_COLUMN
%     refuses such an array (nanomex:patch_gather_column:argSize); a P that
%     cannot be made gives nanomex:outOfMemory.
%     Settings that copy nothing are no error: P is then empty, L x HEIGHT
%     with L = 0 for a negative RADIUS or PLANES below 1, and an extent that
%     is negative or past 2^31-1 taken as 0: patch_gather_column_fresh(img,
%     intmax, 0, 0, intmax, 1) is 0 x 0.
%
%   Example
%     P = patch_gather_column_fresh(reshape(1:24, 4, 3, 2), int32(0), ...
%                                   int32(4), int32(3), int32(2), int32(3))
%     % [9 10 11 12; 21 22 23 24]
%
%   See also PATCH_GATHER_COLUMN, PATCH_GATHER_FRESH.

function P = patch_gather_column_fresh(varargin)
P = nanomex_fresh_call('patch_gather_column', varargin, 1);
end

%!test
%! img = randn (7, 5, 2);
%! A = patch_gather_fresh (img, int32 (1), int32 (5), int32 (3), int32 (2));
%! for c = 1:3           % a single column is a slice of the full gather
%!   P = patch_gather_column_fresh (img, int32 (1), int32 (5), int32 (3), int32 (2), int32 (c));
%!   assert (P, A(:, (c-1)*5 + (1:5)));
%! end
%!error <column> patch_gather_column_fresh (ones (3), int32 (1), int32 (1), int32 (1), int32 (1), int32 (2))
