%PATCH_PROJECT  Add basis projections of centred patches, in place.
%   PATCH_PROJECT(IMAGE, COEFFICIENTS, RADIUS, HEIGHT, WIDTH, PLANES,
%   BASIS, MEAN) adds to column (x-1)*HEIGHT + y of COEFFICIENTS the
%   projection onto BASIS of the centred patch of interior pixel (y, x):
%   rows 1..K gain
%   BASIS*(patch - MEAN(1:Nb)), the patch taken as PATCH_GATHER takes it.
%   Nothing is cleared: pass zeros for the projection alone; a second call
%   adds it again. Each coefficient is built as c + d(1)*BASIS(m,1), then
%   + d(2)*BASIS(m,2), and so on, in that order, so results do not depend
%   on the machine.
%
%   Arguments
%     IMAGE          real full double, the bordered Hp x Wp x C image of
%                    PATCH_GATHER
%     COEFFICIENTS   real full double, Mc x (at least HEIGHT*WIDTH),
%                    Mc >= K: added to in place
%     RADIUS, HEIGHT, WIDTH, PLANES   int32 scalars, as for PATCH_GATHER;
%             RADIUS and PLANES must be at least 0
%     BASIS   real full double, K x Nb with Nb <= L = PLANES*(2*RADIUS+1)^2
%             and K <= Mc; row m is basis vector m, column b weighs patch
%             element b. Only the first Nb patch elements take part.
%     MEAN    real full double, at least L elements: the patch to subtract
%
%   Results
%     None: rows 1..K of columns 1..HEIGHT*WIDTH of COEFFICIENTS change;
%     everything else keeps its values. A zero or negative HEIGHT or WIDTH changes
%     nothing.
%
%   In place
%     PATCH_PROJECT adds into the storage of COEFFICIENTS without copying
%     it, and cannot tell whose storage that is. Pass as COEFFICIENTS only
%     an array made fresh right before the call, or call PATCH_PROJECT_FRESH, which
%     returns the projections as a new array and changes no variable:
%       Q = zeros(K, height*width);  patch_project(img, Q, ...);   % safe
%     What else shares storage, in Octave and MATLAB: see NANOMEX_IN_PLACE.
%     COEFFICIENTS sharing storage with IMAGE, BASIS, MEAN or a setting is
%     refused (aliased).
%
%   Errors
%     nanomex:patch_project:nargin    fewer than 8 arguments
%     nanomex:patch_project:nargout   a result was requested
%     nanomex:patch_project:argClass  IMAGE, COEFFICIENTS, BASIS or MEAN not
%                                     a real full double array, a setting
%                                     not int32
%     nanomex:patch_project:setting   RADIUS or PLANES negative, or a patch
%                                     length beyond 2^31-1
%     nanomex:patch_project:argShape  BASIS with more than L columns or more
%                                     than Mc rows; COEFFICIENTS with fewer
%                                     than HEIGHT*WIDTH columns
%     nanomex:patch_project:argSize   an empty setting, MEAN with fewer than L
%                                     elements, IMAGE with fewer than
%                                     Hp*Wp*C; 2^31 or more rows or columns
%     nanomex:patch_project:aliased   COEFFICIENTS shares storage with another
%                                     argument
%     nanomex:outOfMemory             working memory could not be allocated
%     nanomex:internal                an unexpected failure in the module
%     nanomex:notBuilt                the compiled module is not on the path
%   A refused call leaves COEFFICIENTS unchanged.
%
%   Example
%     img = randn(7, 5, 2);             % r = 1, 5 x 3 interior, 2 planes
%     Q = zeros(18, 15);
%     patch_project(img, Q, int32(1), int32(5), int32(3), int32(2), ...
%                   eye(18), zeros(18, 1));
%     % Q now equals what patch_gather writes for the same image
%
%   See also NANOMEX_IN_PLACE, NANOMEX_ERRORS, PATCH_PROJECT_FRESH,
%   PATCH_GATHER.

function patch_project(varargin)
nanomex_not_built('patch_project');
end

%!test
%! img = randn (7, 5, 2);
%! P = zeros (18, 15);
%! patch_gather (img, P, int32 (1), int32 (5), int32 (3), int32 (2));
%! Q = zeros (18, 15);
%! patch_project (img, Q, int32 (1), int32 (5), int32 (3), int32 (2), eye (18), zeros (18, 1));
%! assert (Q, P);

%!demo
%! % project every 3 x 3 patch of an image onto two basis vectors
%! img = zeros (22, 22);  img(2:21, 2:21) = peaks (20);
%! basis = [ones(1, 9) / 9; -1 0 1 -1 0 1 -1 0 1];   % mean, horizontal slope
%! Q = zeros (2, 20 * 20);
%! patch_project (img, Q, int32 (1), int32 (20), int32 (20), int32 (1), basis, zeros (9, 1));
%! subplot (1, 2, 1); imagesc (reshape (Q(1, :), 20, 20)); title ("patch mean");
%! subplot (1, 2, 2); imagesc (reshape (Q(2, :), 20, 20)); title ("horizontal slope");
