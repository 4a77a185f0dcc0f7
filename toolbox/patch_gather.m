%PATCH_GATHER  Patch of every interior pixel into matrix columns, in place.
%   PATCH_GATHER(IMAGE, PATCHES, RADIUS, HEIGHT, WIDTH, PLANES) copies the
%   square patch around every interior pixel of a bordered multi-plane
%   image into its own column of PATCHES. Interior pixel (y, x) (1-based)
%   owns column (x-1)*HEIGHT + y; its column lists the window of bordered
%   rows y..y+2*RADIUS and columns x..x+2*RADIUS, plane by plane, window
%   column by window column, rows fastest: the same as
%     reshape(IMAGE(y:y+2*r, x:x+2*r, :), [], 1).
%
%   Arguments
%     IMAGE    real full double, Hp x Wp x C (at least Hp*Wp*C elements),
%              the bordered image: Hp = HEIGHT + 2*RADIUS, Wp = WIDTH +
%              2*RADIUS, C = PLANES. The border (RADIUS pixels on every
%              side) is the caller's; any content will do. Element
%              (i, j, z), from 0, lies at i + Hp*(j + Wp*z).
%     PATCHES  real full double, Mp x (at least HEIGHT*WIDTH) with Mp >= L,
%              L = PLANES*(2*RADIUS+1)^2: receives the patches, in place
%     RADIUS, HEIGHT, WIDTH, PLANES   int32 scalars (a double is refused)
%
%   Results
%     None: rows 1..L of columns 1..HEIGHT*WIDTH of PATCHES are written;
%     further rows and columns keep their values. Values are copied
%     unchanged (NaN and Inf too). A zero or negative HEIGHT, WIDTH or
%     PLANES, or a negative RADIUS, copies nothing (and then nothing is
%     asked of the arrays).
%
%   In place
%     PATCH_GATHER writes into the storage of PATCHES without copying it,
%     and cannot tell whose storage that is. Pass as PATCHES only an array
%     made fresh right before the call, or call PATCH_GATHER_FRESH, which
%     returns the patches as a new array and changes no variable:
%       P = zeros(L, height*width);  patch_gather(img, P, ...);   % safe
%     What else shares storage, in Octave and MATLAB: see NANOMEX_IN_PLACE.
%     PATCHES sharing storage with IMAGE or a setting is refused (aliased).
%
%   Errors
%     nanomex:patch_gather:nargin    fewer than 6 arguments
%     nanomex:patch_gather:nargout   a result was requested
%     nanomex:patch_gather:argClass  IMAGE or PATCHES not a real full double
%                                    array, a setting not int32
%     nanomex:patch_gather:argSize   an empty setting, IMAGE with fewer than
%                                    Hp*Wp*C elements; 2^31 or more rows or
%                                    columns
%     nanomex:patch_gather:argShape  PATCHES with fewer than L rows or
%                                    HEIGHT*WIDTH columns
%     nanomex:patch_gather:aliased   PATCHES shares storage with another
%                                    argument
%     nanomex:outOfMemory            working memory could not be allocated
%     nanomex:internal               an unexpected failure in the module
%     nanomex:notBuilt               the compiled module is not on the path
%   A refused call leaves PATCHES unchanged.
%
%   Example
%     img = reshape(1:9, 3, 3);         % r = 1 border around a 1 x 1 interior
%     P = zeros(9, 1);
%     patch_gather(img, P, int32(1), int32(1), int32(1), int32(1));
%     P'                                % 1 2 3 4 5 6 7 8 9
%
%   See also NANOMEX_IN_PLACE, NANOMEX_ERRORS, PATCH_GATHER_FRESH,
%   PATCH_GATHER_COLUMN, PATCH_GATHER_COLUMN_SUBSAMPLED, PATCH_PROJECT.

function patch_gather(varargin)
nanomex_not_built('patch_gather');
end

%!test
%! P = zeros (9, 1);
%! patch_gather (reshape (1:9, 3, 3), P, int32 (1), int32 (1), int32 (1), int32 (1));
%! assert (P', 1:9);

%!demo
%! % the 3 x 3 patch of every pixel of a 4 x 5 interior (border r = 1)
%! img = zeros (6, 7);  img(2:5, 2:6) = magic (5)(1:4, :);
%! P = zeros (9, 4 * 5);
%! patch_gather (img, P, int32 (1), int32 (4), int32 (5), int32 (1));
%! reshape (P(:, 6), 3, 3)          % the patch of pixel (2, 2)
