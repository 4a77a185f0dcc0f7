%PATCH_GATHER_COLUMN_SUBSAMPLED_FRESH  Thinned patches, as a new matrix.
%   P = PATCH_GATHER_COLUMN_SUBSAMPLED_FRESH(IMAGE, RADIUS, HEIGHT, WIDTH,
%   PLANES, COL, STEP) returns the Ls x HEIGHT matrix, Ls = PLANES*n^2 with
%   n = floor(2*RADIUS/STEP) + 1, that PATCH_GATHER_COLUMN_SUBSAMPLED writes.
%   It creates P with zeros and calls the module on it, so no variable of
%   the caller is written.
%
%   Arguments, errors: as for PATCH_GATHER_COLUMN_SUBSAMPLED without its
%   PATCHES argument (the errors come from the module).
%
%   Example
%     P = patch_gather_column_subsampled_fresh(reshape(1:25, 5, 5), ...
%           int32(2), int32(1), int32(1), int32(1), int32(1), int32(2));
%     P'                                % 1 3 5 11 13 15 21 23 25
%
%   See also PATCH_GATHER_COLUMN_SUBSAMPLED, PATCH_GATHER_COLUMN_FRESH.

function P = patch_gather_column_subsampled_fresh(image, radius, height, width, planes, col, step)
L = nanomex_patch_length(planes, radius, step);
P = zeros(L, max(double(height), 0));
patch_gather_column_subsampled(image, P, radius, height, width, planes, col, step);
end

%!test
%! img = randn (9, 6, 2);
%! full = patch_gather_column_fresh (img, int32 (2), int32 (5), int32 (2), int32 (2), int32 (2));
%! P = patch_gather_column_subsampled_fresh (img, int32 (2), int32 (5), int32 (2), int32 (2), int32 (2), int32 (2));
%! keep = reshape (1:50, 5, 5, 2)(1:2:5, 1:2:5, :);
%! assert (P, full(keep(:), :));
%!error <step> patch_gather_column_subsampled_fresh (ones (5), int32 (2), int32 (1), int32 (1), int32 (1), int32 (1), int32 (0))
