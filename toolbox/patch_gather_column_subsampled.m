%PATCH_GATHER_COLUMN_SUBSAMPLED  Thinned patches of one column, in place.
%   PATCH_GATHER_COLUMN_SUBSAMPLED(IMAGE, PATCHES, RADIUS, HEIGHT, WIDTH,
%   PLANES, COLUMN, STEP) works as PATCH_GATHER_COLUMN, but inside every window
%   only every STEP-th row of every STEP-th column is taken, counted from
%   the window's first row and column: n = floor(2*RADIUS/STEP) + 1 samples
%   per direction (offsets 0, STEP, ..., (n-1)*STEP), Ls = PLANES*n^2
%   values per column, plane by plane, sampled column by sampled column,
%   sampled rows fastest. The positions still advance one row at a time.
%   With STEP 1 the result is that of PATCH_GATHER_COLUMN.
%
%   Arguments
%     IMAGE    real full double, the bordered Hp x Wp x C image of
%              PATCH_GATHER
%     PATCHES  real full double, Mp x (at least HEIGHT), Mp >= Ls: written
%              in place
%     RADIUS, HEIGHT, WIDTH, PLANES, COLUMN   int32 scalars, as for
%              PATCH_GATHER_COLUMN
%     STEP     int32 scalar, at least 1
%
%   Results
%     None: rows 1..Ls of columns 1..HEIGHT of PATCHES are written. A zero
%     or negative HEIGHT or PLANES, or a negative RADIUS, copies nothing.
%
%   In place
%     PATCH_GATHER_COLUMN_SUBSAMPLED writes into the storage of PATCHES
%     without copying it, and cannot tell whose storage that is. Pass as
%     PATCHES only an array made fresh right before the call, or call
%     PATCH_GATHER_COLUMN_SUBSAMPLED_FRESH, which returns the patches as a
%     new array and changes no variable:
%       P = zeros(Ls, height);                                  % safe
%     What else shares storage, in Octave and MATLAB: see NANOMEX_IN_PLACE.
%     PATCHES sharing storage with IMAGE or a setting is refused (aliased).
%
%   Errors
%     nanomex:patch_gather_column_subsampled:nargin
%         fewer than 8 arguments
%     nanomex:patch_gather_column_subsampled:nargout
%         a result was requested
%     nanomex:patch_gather_column_subsampled:argClass
%         IMAGE or PATCHES not a real full double array, a setting not int32
%     nanomex:patch_gather_column_subsampled:argSize
%         an empty setting, IMAGE with fewer than Hp*Wp*C elements; 2^31 or
%         more rows or columns
%     nanomex:patch_gather_column_subsampled:argShape
%         PATCHES with fewer than Ls rows or HEIGHT columns
%     nanomex:patch_gather_column_subsampled:setting
%         STEP below 1, or COLUMN outside 1..WIDTH while something is copied
%     nanomex:patch_gather_column_subsampled:aliased
%         PATCHES shares storage with another argument
%     nanomex:outOfMemory   working memory could not be allocated
%     nanomex:internal      an unexpected failure in the module
%     nanomex:notBuilt      the compiled module is not on the path
%   A refused call leaves PATCHES unchanged.
%
%   Example
%     img = reshape(1:25, 5, 5);        % r = 2 around a 1 x 1 interior
%     P = zeros(9, 1);
%     patch_gather_column_subsampled(img, P, int32(2), int32(1), int32(1), ...
%                                    int32(1), int32(1), int32(2));
%     P'                                % 1 3 5 11 13 15 21 23 25
%
%   See also NANOMEX_IN_PLACE, NANOMEX_ERRORS,
%   PATCH_GATHER_COLUMN_SUBSAMPLED_FRESH, PATCH_GATHER_COLUMN, PATCH_GATHER.

function patch_gather_column_subsampled(varargin)
nanomex_not_built('patch_gather_column_subsampled');
end

%!test
%! P = zeros (9, 1);
%! patch_gather_column_subsampled (reshape (1:25, 5, 5), P, int32 (2), int32 (1), int32 (1), int32 (1), int32 (1), int32 (2));
%! assert (P', [1 3 5 11 13 15 21 23 25]);

%!demo
%! % a 5 x 5 window thinned to every second row and column: 9 of 25 elements
%! img = reshape (1:49, 7, 7);      % r = 2 around a 3 x 3 interior
%! P = zeros (9, 3);
%! patch_gather_column_subsampled (img, P, int32 (2), int32 (3), int32 (3), ...
%!                                 int32 (1), int32 (2), int32 (2));
%! P
