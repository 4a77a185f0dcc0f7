% PATCH_GATHER_COLUMN  Gather the patches of one interior image column into the first columns of a matrix, in place.
%
% patch_gather_column (image, patches, radius, height, width, planes, column)
%
% Arguments
%   image    double, the bordered Hp x Wp x C image of patch_gather
%            (Hp = height + 2*radius, Wp = width + 2*radius, C = planes).
%   patches  double, Mp x (at least height), Mp >= L = planes*(2*radius+1)^2:
%            receives the patches, in place.
%   radius, height, width, planes   int32 scalars, as for patch_gather;
%            width only sets the plane stride Hp*Wp.
%   column   int32 scalar, the interior column, 1..width.
%
% Result: none. The patch of interior pixel (y, column) goes to column y, for
% y = 1..height: the columns (column-1)*height+1 .. column*height that
% patch_gather would write, moved to the front. Only rows 1..L of columns
% 1..height are written; everything else keeps its values. A zero or negative
% height or planes, or a negative radius, copies nothing, whatever column is.
%
% Errors (identifier nanomex:patch_gather_column:<reason>)
%   nargin, nargout, argClass, argSize, argShape as for patch_gather;
%   setting   column outside 1..width while something is to be copied
%
% In place: the module writes into the storage of argument 2 (patches). MATLAB and
% Octave share an array's storage between variables until one of them is
% written, so the write reaches every variable that shares the array: after
% B = patches, or through struct fields, cell elements or patches(:), B changes too.
% An argument that arrives as a copy (a range such as 1:3, a transpose, an
% arithmetic result) receives the write in the copy, and it is lost.
% Safe pattern: create the array fresh, e.g. with zeros, right before the call,
% and pass it as a plain variable:
%     P = zeros (L, height); patch_gather_column (image, P, ..., int32 (c));
%
% Example
%   img = reshape (1:24, 4, 3, 2);       % r = 0: no border
%   P = zeros (2, 4);
%   patch_gather_column (img, P, int32 (0), int32 (4), int32 (3), int32 (2), int32 (3));
%   P                                    % [9 10 11 12; 21 22 23 24]
%
% See also patch_gather, patch_gather_column_subsampled.
function patch_gather_column (varargin)
  error ("nanomex:notBuilt", ["patch_gather_column: the compiled module is missing from the path.\n", ...
         "Build it with 'make' at the top of the nanomex source tree, then run\n", ...
         "addpath build/octave toolbox  (from that folder)."]);
end

%!test
%! P = zeros (2, 4);
%! patch_gather_column (reshape (1:24, 4, 3, 2), P, int32 (0), int32 (4), int32 (3), int32 (2), int32 (3));
%! assert (P, [9 10 11 12; 21 22 23 24]);
