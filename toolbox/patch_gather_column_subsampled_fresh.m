%PATCH_GATHER_COLUMN_SUBSAMPLED_FRESH  Thinned patches, as a new matrix.
%   P = PATCH_GATHER_COLUMN_SUBSAMPLED_FRESH(IMAGE, RADIUS, HEIGHT, WIDTH,
%   PLANES, COLUMN, STEP) returns the Ls x HEIGHT matrix, Ls = PLANES*n^2 with
%   n = floor(2*RADIUS/STEP) + 1, that PATCH_GATHER_COLUMN_SUBSAMPLED writes.
%   It creates P with zeros and calls the module on it, so no variable of
%   the caller is written.
%
%   Arguments: as for PATCH_GATHER_COLUMN_SUBSAMPLED without its PATCHES
%   argument; arguments after STEP are ignored.
%
%   Errors
%     Exactly those of PATCH_GATHER_COLUMN_SUBSAMPLED for these arguments
%     with a fresh patch matrix as its argument 2: the same identifier and
%     message (which numbers the arguments as PATCH_GATHER_COLUMN_SUBSAMPLED
%     does), raised by PATCH_GATHER_COLUMN_SUBSAMPLED itself, and before P
%     is made: PATCH_GATHER_COLUMN_SUBSAMPLED first checks the call with
%     a 0 x 0 patch matrix, and P is made only once that check has passed
%     everything but the patch matrix's size. So, with nothing allocated,
%     fewer than 7 arguments give
%     nanomex:patch_gather_column_subsampled:nargin (its message counts the
%     patch matrix too); an IMAGE that is not a real full double array, or a
%     setting that is not int32 (a struct, cell, function handle, double,
%     logical, char, or a complex array even with a zero imaginary part),
%     gives nanomex:patch_gather_column_subsampled:argClass; an empty
%     setting, or an IMAGE with fewer than Hp*Wp*C elements however large
%     the settings, gives nanomex:patch_gather_column_subsampled:argSize;
%     and so on.
%     A P of 2^31 or more rows or columns is refused as
%     PATCH_GATHER_COLUMN_SUBSAMPLED refuses such an array
%     (nanomex:patch_gather_column_subsampled:argSize); a P that cannot be
%     made gives nanomex:outOfMemory.
%     Settings that copy nothing are no error: P is then empty, Ls x HEIGHT
%     with Ls = 0 for a negative RADIUS or PLANES below 1, and an extent
%     that is negative or past 2^31-1 taken as 0:
%     patch_gather_column_subsampled_fresh(img, intmax, 0, 0, intmax, 1, 1)
%     is 0 x 0.
%
%   Example
%     P = patch_gather_column_subsampled_fresh(reshape(1:25, 5, 5), ...
%           int32(2), int32(1), int32(1), int32(1), int32(1), int32(2));
%     P'                                % 1 3 5 11 13 15 21 23 25
%
%   See also PATCH_GATHER_COLUMN_SUBSAMPLED, PATCH_GATHER_COLUMN_FRESH.

function P = patch_gather_column_subsampled_fresh(varargin)
P = nanomex_fresh_call('patch_gather_column_subsampled', varargin, 1);
end

%!test
%! img = randn (9, 6, 2);
%! full = patch_gather_column_fresh (img, int32 (2), int32 (5), int32 (2), int32 (2), int32 (2));
%! P = patch_gather_column_subsampled_fresh (img, int32 (2), int32 (5), int32 (2), int32 (2), int32 (2), int32 (2));
%! keep = reshape (1:50, 5, 5, 2)(1:2:5, 1:2:5, :);
%! assert (P, full(keep(:), :));
%!error <step> patch_gather_column_subsampled_fresh (ones (5), int32 (2), int32 (1), int32 (1), int32 (1), int32 (1), int32 (0))
