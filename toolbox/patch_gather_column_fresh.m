%PATCH_GATHER_COLUMN_FRESH  Patches of one image column, as a new matrix.
%   P = PATCH_GATHER_COLUMN_FRESH(IMAGE, RADIUS, HEIGHT, WIDTH, PLANES, COL)
%   returns the L x HEIGHT matrix, L = PLANES*(2*RADIUS+1)^2, that
%   PATCH_GATHER_COLUMN writes for interior column COL. It creates P with
%   zeros and calls PATCH_GATHER_COLUMN on it, so no variable of the caller
%   is written.
%
%   Arguments, errors: as for PATCH_GATHER_COLUMN without its PATCHES
%   argument (the errors come from PATCH_GATHER_COLUMN).
%
%   Example
%     P = patch_gather_column_fresh(reshape(1:24, 4, 3, 2), int32(0), ...
%                                   int32(4), int32(3), int32(2), int32(3))
%     % [9 10 11 12; 21 22 23 24]
%
%   See also PATCH_GATHER_COLUMN, PATCH_GATHER_FRESH.

function P = patch_gather_column_fresh(image, radius, height, width, planes, col)
L = nanomex_patch_length(planes, radius, 1);
P = zeros(L, max(double(height), 0));
patch_gather_column(image, P, radius, height, width, planes, col);
end

%!test
%! img = randn (7, 5, 2);
%! A = patch_gather_fresh (img, int32 (1), int32 (5), int32 (3), int32 (2));
%! for c = 1:3           % a single column is a slice of the full gather
%!   P = patch_gather_column_fresh (img, int32 (1), int32 (5), int32 (3), int32 (2), int32 (c));
%!   assert (P, A(:, (c-1)*5 + (1:5)));
%! end
%!error <column> patch_gather_column_fresh (ones (3), int32 (1), int32 (1), int32 (1), int32 (1), int32 (2))
