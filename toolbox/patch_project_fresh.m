%PATCH_PROJECT_FRESH  Patch projections of PATCH_PROJECT, as a new matrix.
%   Q = PATCH_PROJECT_FRESH(IMAGE, COEF, RADIUS, HEIGHT, WIDTH, PLANES,
%   BASIS, MU) returns COEF with the projections of PATCH_PROJECT added, and
%   leaves COEF, and every variable that shares its storage, unchanged. It
%   copies COEF into fresh storage, calls PATCH_PROJECT on the copy and
%   returns it. Pass zeros(K, HEIGHT*WIDTH) as COEF for the projections
%   alone.
%
%   Arguments, errors: as for PATCH_PROJECT (the errors come from it).
%
%   Example
%     img = randn(7, 5, 2);
%     Q = patch_project_fresh(img, zeros(18, 15), int32(1), int32(5), ...
%                             int32(3), int32(2), eye(18), zeros(18, 1));
%     % Q equals patch_gather_fresh(img, int32(1), int32(5), int32(3), int32(2))
%
%   See also PATCH_PROJECT, PATCH_GATHER_FRESH.

function Q = patch_project_fresh(image, coef, radius, height, width, planes, basis, mu)
Q = nanomex_fresh_copy(coef);
patch_project(image, Q, radius, height, width, planes, basis, mu);
end

%!test
%! img = randn (7, 5, 2);
%! C = ones (18, 15); S = C;
%! Q = patch_project_fresh (img, C, int32 (1), int32 (5), int32 (3), int32 (2), eye (18), zeros (18, 1));
%! assert (Q, 1 + patch_gather_fresh (img, int32 (1), int32 (5), int32 (3), int32 (2)));
%! assert (C, S);
%!error <mean> patch_project_fresh (ones (3), zeros (9, 1), int32 (1), int32 (1), int32 (1), int32 (1), ones (9), 0)
