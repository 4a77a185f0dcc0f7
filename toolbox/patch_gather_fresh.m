%PATCH_GATHER_FRESH  Patches of PATCH_GATHER, returned as a new matrix.
%   P = PATCH_GATHER_FRESH(IMAGE, RADIUS, HEIGHT, WIDTH, PLANES) returns the
%   L x (HEIGHT*WIDTH) matrix, L = PLANES*(2*RADIUS+1)^2, whose column
%   (x-1)*HEIGHT + y is the patch of interior pixel (y, x), as PATCH_GATHER
%   writes it. It creates P with zeros and calls PATCH_GATHER on it, so no
%   variable of the caller is written. Empty extents give an empty P.
%
%   Arguments, errors: as for PATCH_GATHER without its PATCHES argument
%   (the errors come from PATCH_GATHER).
%
%   Example
%     P = patch_gather_fresh(reshape(1:9, 3, 3), int32(1), int32(1), ...
%                            int32(1), int32(1));
%     P'                                % 1 2 3 4 5 6 7 8 9
%
%   See also PATCH_GATHER, PATCH_GATHER_COLUMN_FRESH.

function P = patch_gather_fresh(image, radius, height, width, planes)
L = nanomex_patch_length(planes, radius, 1);
P = zeros(L, max(double(height), 0) * max(double(width), 0));
patch_gather(image, P, radius, height, width, planes);
end

%!test
%! img = randn (7, 5, 2);
%! P = patch_gather_fresh (img, int32 (1), int32 (5), int32 (3), int32 (2));
%! Q = zeros (18, 15);
%! patch_gather (img, Q, int32 (1), int32 (5), int32 (3), int32 (2));
%! assert (P, Q);
%! for k = 1:2           % the same every time: nothing of the caller is written
%!   assert (patch_gather_fresh (7, int32 (0), int32 (1), int32 (1), int32 (1)), 7);
%! end
%! assert (size (patch_gather_fresh (img, int32 (1), int32 (0), int32 (3), int32 (2))), [18 0]);
%!error <radius> patch_gather_fresh (ones (3), 1, int32 (1), int32 (1), int32 (1))
