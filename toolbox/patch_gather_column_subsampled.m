%PATCH_GATHER_COLUMN_SUBSAMPLED  Thinned patches of one column, in place.
%   PATCH_GATHER_COLUMN_SUBSAMPLED(IMAGE, PATCHES, RADIUS, HEIGHT, WIDTH,
%   PLANES, COL, STEP) works as PATCH_GATHER_COLUMN, but inside every window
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
%     RADIUS, HEIGHT, WIDTH, PLANES, COL   int32 scalars, as for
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
%     What other arrays passed as PATCHES do, in Octave 7.3 (as tested):
%       - the write reaches the storage of the variable PATCHES, and so
%         every variable that shares it (Q = PATCHES, a struct field or a
%         cell element assigned PATCHES, Q(:) = PATCHES), for: PATCHES
%         itself or any of those; PATCHES(:) and PATCHES(:, :); a range of
%         columns PATCHES(:, 2:3) or one column PATCHES(:, k); a range
%         within one column PATCHES(2:3, k); a linear range PATCHES(4:9);
%         reshape(PATCHES, ...), double(PATCHES), full(PATCHES), [PATCHES],
%         squeeze(PATCHES); the transpose of a vector (PATCHES' or PATCHES.'
%         of a row or a column);
%       - a variable that holds a literal (PATCHES = [1 2 3], PATCHES = 5)
%         shares the literal's storage with the program text: the next run
%         of that line starts from the written values;
%       - the write is lost (the module gets a copy) for: an index vector
%         PATCHES(:, [2 3]); some of the rows PATCHES(1:2, :); one element
%         PATCHES(k); the transpose of a matrix; arithmetic (PATCHES + 0,
%         -PATCHES); a range (1:n), eye, diag, a permutation matrix.
%     In MATLAB: MathWorks documents that Q = PATCHES shares storage until
%     one of the two is changed, and that a MEX file must not change its
%     inputs; it does not document which other expressions pass a variable's
%     own storage to a MEX file, so that is unknown: use
%     PATCH_GATHER_COLUMN_SUBSAMPLED_FRESH there.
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
%         STEP below 1, or COL outside 1..WIDTH while something is copied
%     nanomex:patch_gather_column_subsampled:aliased
%         PATCHES shares storage with another argument
%     nanomex:outOfMemory   working memory could not be allocated
%     nanomex:internal      an unexpected failure in the module
%     nanomex:notBuilt      the compiled module is not on the path
%   A refused call leaves PATCHES unchanged.
%   Out of memory: Octave makes a full copy of an argument held in a compact
%   form (a range such as 1:n, eye, diag, a permutation matrix) when the
%   module first reads it; when the process has no room for the copy, Octave
%   raises its own error, Octave:bad-alloc ("out of memory or dimension too
%   large for Octave's index type") or an error without identifier
%   ("patch_gather_column_subsampled: failed to allocate N bytes of
%   memory").
%
%   Example
%     img = reshape(1:25, 5, 5);        % r = 2 around a 1 x 1 interior
%     P = zeros(9, 1);
%     patch_gather_column_subsampled(img, P, int32(2), int32(1), int32(1), ...
%                                    int32(1), int32(1), int32(2));
%     P'                                % 1 3 5 11 13 15 21 23 25
%
%   See also PATCH_GATHER_COLUMN_SUBSAMPLED_FRESH, PATCH_GATHER_COLUMN,
%   PATCH_GATHER.

function patch_gather_column_subsampled(varargin)
nanomex_not_built('patch_gather_column_subsampled');
end

%!test
%! P = zeros (9, 1);
%! patch_gather_column_subsampled (reshape (1:25, 5, 5), P, int32 (2), int32 (1), int32 (1), int32 (1), int32 (1), int32 (2));
%! assert (P', [1 3 5 11 13 15 21 23 25]);
