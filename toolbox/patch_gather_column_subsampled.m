% PATCH_GATHER_COLUMN_SUBSAMPLED  Gather thinned patches of one interior image column, in place.
%
% patch_gather_column_subsampled (image, patches, radius, height, width, planes, column, step)
%
% As patch_gather_column, but inside every window only every step-th row of
% every step-th column is taken, counted from the window's first row and
% column: n = floor(2*radius/step) + 1 samples per direction (offsets 0, step,
% ..., (n-1)*step), Ls = planes*n^2 values per column, plane by plane, sampled
% column by sampled column, sampled rows fastest. The positions still advance
% one row at a time. With step 1 the result is that of patch_gather_column.
%
% Arguments
%   image    double, the bordered Hp x Wp x C image of patch_gather.
%   patches  double, Mp x (at least height), Mp >= Ls: written in place.
%   radius, height, width, planes, column   int32 scalars, as for
%            patch_gather_column.
%   step     int32 scalar, at least 1.
%
% Result: none. Only rows 1..Ls of columns 1..height are written. A zero or
% negative height or planes, or a negative radius, copies nothing.
%
% Errors (identifier nanomex:patch_gather_column_subsampled:<reason>)
%   nargin, nargout, argClass, argSize, argShape as for patch_gather;
%   setting   step below 1, or column outside 1..width while something is
%             to be copied
%
% In place: the module writes into the storage of argument 2 (patches). MATLAB and
% Octave share an array's storage between variables until one of them is
% written, so the write reaches every variable that shares the array: after
% B = patches, or through struct fields, cell elements or patches(:), B changes too.
% An argument that arrives as a copy (a range such as 1:3, a transpose, an
% arithmetic result) receives the write in the copy, and it is lost.
% Safe pattern: create the array fresh, e.g. with zeros, right before the call,
% and pass it as a plain variable:
%     P = zeros (Ls, height); patch_gather_column_subsampled (image, P, ...);
%
% Example
%   img = reshape (1:25, 5, 5);          % r = 2 around a 1 x 1 interior
%   P = zeros (9, 1);
%   patch_gather_column_subsampled (img, P, int32 (2), int32 (1), int32 (1), ...
%                                   int32 (1), int32 (1), int32 (2));
%   P'                                   % 1 3 5 11 13 15 21 23 25
%
% See also patch_gather_column, patch_gather.
function patch_gather_column_subsampled (varargin)
  error ("nanomex:notBuilt", ["patch_gather_column_subsampled: the compiled module is missing from the path.\n", ...
         "Build it with 'make' at the top of the nanomex source tree, then run\n", ...
         "addpath build/octave toolbox  (from that folder)."]);
end

%!test
%! P = zeros (9, 1);
%! patch_gather_column_subsampled (reshape (1:25, 5, 5), P, int32 (2), int32 (1), int32 (1), int32 (1), int32 (1), int32 (2));
%! assert (P', [1 3 5 11 13 15 21 23 25]);
