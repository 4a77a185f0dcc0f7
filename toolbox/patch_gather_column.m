%PATCH_GATHER_COLUMN  Patches of one interior image column, in place.
%   PATCH_GATHER_COLUMN(IMAGE, PATCHES, RADIUS, HEIGHT, WIDTH, PLANES, COLUMN)
%   copies the patch of interior pixel (y, COLUMN) into column y of PATCHES,
%   for y = 1..HEIGHT: the columns (COLUMN-1)*HEIGHT+1 .. COLUMN*HEIGHT that
%   PATCH_GATHER would write, moved to the front, each in PATCH_GATHER's
%   element order.
%
%   Arguments
%     IMAGE    real full double, the bordered Hp x Wp x C image of
%              PATCH_GATHER (Hp = HEIGHT + 2*RADIUS, Wp = WIDTH + 2*RADIUS,
%              C = PLANES)
%     PATCHES  real full double, Mp x (at least HEIGHT), Mp >= L =
%              PLANES*(2*RADIUS+1)^2: receives the patches, in place
%     RADIUS, HEIGHT, WIDTH, PLANES   int32 scalars, as for PATCH_GATHER;
%              WIDTH only sets the plane stride Hp*Wp
%     COLUMN      int32 scalar, the interior column, 1..WIDTH
%
%   Results
%     None: rows 1..L of columns 1..HEIGHT of PATCHES are written;
%     everything else keeps its values. A zero or negative HEIGHT or
%     PLANES, or a negative RADIUS, copies nothing, whatever COLUMN is.
%
%   In place
%     PATCH_GATHER_COLUMN writes into the storage of PATCHES without copying
%     it, and cannot tell whose storage that is. Pass as PATCHES only an
%     array made fresh right before the call, or call
%     PATCH_GATHER_COLUMN_FRESH, which returns the patches as a new array
%     and changes no variable:
%       P = zeros(L, height);  patch_gather_column(img, P, ...);   % safe
%     What else shares storage, in Octave and MATLAB: see NANOMEX_IN_PLACE.
%     PATCHES sharing storage with IMAGE or a setting is refused (aliased).
%
%   Errors
%     nanomex:patch_gather_column:nargin    fewer than 7 arguments
%     nanomex:patch_gather_column:nargout   a result was requested
%     nanomex:patch_gather_column:argClass  IMAGE or PATCHES not a real full
%                                           double array, a setting not int32
%     nanomex:patch_gather_column:argSize   an empty setting, IMAGE with
%                                           fewer than Hp*Wp*C elements;
%                                           2^31 or more rows or columns
%     nanomex:patch_gather_column:argShape  PATCHES with fewer than L rows
%                                           or HEIGHT columns
%     nanomex:patch_gather_column:setting   COLUMN outside 1..WIDTH while
%                                           something is to be copied
%     nanomex:patch_gather_column:aliased   PATCHES shares storage with
%                                           another argument
%     nanomex:outOfMemory                   working memory could not be
%                                           allocated
%     nanomex:internal                      an unexpected failure in the
%                                           module
%     nanomex:notBuilt                      the compiled module is not on
%                                           the path
%   A refused call leaves PATCHES unchanged.
%
%   Example
%     img = reshape(1:24, 4, 3, 2);     % r = 0: no border
%     P = zeros(2, 4);
%     patch_gather_column(img, P, int32(0), int32(4), int32(3), int32(2), ...
%                         int32(3));
%     P                                 % [9 10 11 12; 21 22 23 24]
%
%   See also NANOMEX_IN_PLACE, NANOMEX_ERRORS, PATCH_GATHER_COLUMN_FRESH,
%   PATCH_GATHER, PATCH_GATHER_COLUMN_SUBSAMPLED.

function patch_gather_column(varargin)
nanomex_not_built('patch_gather_column');
end

%!test
%! P = zeros (2, 4);
%! patch_gather_column (reshape (1:24, 4, 3, 2), P, int32 (0), int32 (4), int32 (3), int32 (2), int32 (3));
%! assert (P, [9 10 11 12; 21 22 23 24]);

%!demo
%! % the patches of the pixels of interior column 2 only
%! img = reshape (1:30, 5, 6);      % r = 1 around a 3 x 4 interior
%! P = zeros (9, 3);
%! patch_gather_column (img, P, int32 (1), int32 (3), int32 (4), int32 (1), int32 (2));
%! P
