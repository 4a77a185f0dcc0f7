%PATCH_PROJECT_FRESH  Patch projections of PATCH_PROJECT, as a new matrix.
%   Q = PATCH_PROJECT_FRESH(IMAGE, COEFFICIENTS, RADIUS, HEIGHT, WIDTH,
%   PLANES, BASIS, MEAN) returns COEFFICIENTS with the projections of
%   PATCH_PROJECT added, and leaves COEFFICIENTS, and every variable that
%   shares its storage, unchanged. It copies COEFFICIENTS into fresh
%   storage, calls PATCH_PROJECT on the copy and returns it. Pass
%   zeros(K, HEIGHT*WIDTH) as COEFFICIENTS for the projections alone.
%
%   Arguments: as for PATCH_PROJECT; arguments after MEAN are ignored.
%
%   Errors
%     Exactly those of PATCH_PROJECT for the same call, identifier and
%     message, raised by PATCH_PROJECT itself. PATCH_PROJECT first checks
%     the call with an empty stand-in that has the rows of COEFFICIENTS, so
%     every check but one comes before COEFFICIENTS is copied; only its
%     column count (at least HEIGHT*WIDTH) is checked on the copy. A
%     COEFFICIENTS that is not a real full double array with fewer than
%     2^31 rows and columns (a struct, cell, function handle, single, logical, char, sparse, or a complex
%     array even with a zero imaginary part) is not copied: it goes to
%     PATCH_PROJECT as it is, which refuses it
%     (nanomex:patch_project:argClass or argSize) before it writes anything.
%     Too few arguments give nanomex:patch_project:nargin. A copy that
%     cannot be made gives nanomex:outOfMemory. Q is never refused as
%     aliased: it is fresh.
%
%   Example
%     img = randn(7, 5, 2);
%     Q = patch_project_fresh(img, zeros(18, 15), int32(1), int32(5), ...
%                             int32(3), int32(2), eye(18), zeros(18, 1));
%     % Q equals patch_gather_fresh(img, int32(1), int32(5), int32(3), int32(2))
%
%   See also PATCH_PROJECT, PATCH_GATHER_FRESH.

function Q = patch_project_fresh(varargin)
Q = nanomex_fresh_call('patch_project', varargin, 1);
end

%!test
%! img = randn (7, 5, 2);
%! C = ones (18, 15); S = C;
%! Q = patch_project_fresh (img, C, int32 (1), int32 (5), int32 (3), int32 (2), eye (18), zeros (18, 1));
%! assert (Q, 1 + patch_gather_fresh (img, int32 (1), int32 (5), int32 (3), int32 (2)));
%! assert (C, S);
%!error <mean> patch_project_fresh (ones (3), zeros (9, 1), int32 (1), int32 (1), int32 (1), int32 (1), ones (9), 0)
