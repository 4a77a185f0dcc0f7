% PATCH_GATHER  Gather the square patch of every interior pixel into the columns of a matrix, in place.
%
% patch_gather (image, patches, radius, height, width, planes)
%
% Arguments
%   image    double, Hp x Wp x C (at least Hp*Wp*C elements), the bordered
%            image: Hp = height + 2*radius, Wp = width + 2*radius, C = planes.
%            The border (radius pixels on every side) is the caller's; any
%            content will do. Element (i, j, z) lies at i + Hp*(j + Wp*z).
%   patches  double, Mp x (at least height*width) with Mp >= L, where
%            L = planes*(2*radius+1)^2: receives the patches, in place.
%   radius, height, width, planes   int32 scalars (a double is refused).
%
% Result: none. Interior pixel (y, x) (1-based) owns column (x-1)*height + y.
% Its column lists the window of bordered rows y .. y+2*radius and columns
% x .. x+2*radius, plane by plane, window column by window column, rows
% fastest: the same as reshape (image(y:y+2*r, x:x+2*r, :), [], 1).
% Only rows 1..L of columns 1..height*width are written; further rows and
% columns keep their values. Values are copied unchanged (NaN and Inf too).
% A zero or negative height, width or planes, or a negative radius, copies
% nothing (and then nothing is asked of the arrays).
%
% Errors (identifier nanomex:patch_gather:<reason>)
%   nargin    fewer than 6 arguments        nargout   a result was requested
%   argClass  image or patches not a real full double array, a setting not int32
%   argSize   an empty setting, or image with fewer than Hp*Wp*C elements
%   argShape  patches with fewer than L rows or height*width columns
%
% In place: the module writes into the storage of argument 2 (patches). MATLAB and
% Octave share an array's storage between variables until one of them is
% written, so the write reaches every variable that shares the array: after
% B = patches, or through struct fields, cell elements or patches(:), B changes too.
% An argument that arrives as a copy (a range such as 1:3, a transpose, an
% arithmetic result) receives the write in the copy, and it is lost.
% Safe pattern: create the array fresh, e.g. with zeros, right before the call,
% and pass it as a plain variable:
%     P = zeros (L, height*width); patch_gather (image, P, ...);
%
% Example
%   img = reshape (1:9, 3, 3);           % r = 1 border around a 1 x 1 interior
%   P = zeros (9, 1);
%   patch_gather (img, P, int32 (1), int32 (1), int32 (1), int32 (1));
%   P'                                   % 1 2 3 4 5 6 7 8 9
%
% See also patch_gather_column, patch_gather_column_subsampled, patch_project.
function patch_gather (varargin)
  error ("nanomex:notBuilt", ["patch_gather: the compiled module is missing from the path.\n", ...
         "Build it with 'make' at the top of the nanomex source tree, then run\n", ...
         "addpath build/octave toolbox  (from that folder)."]);
end

%!test
%! P = zeros (9, 1);
%! patch_gather (reshape (1:9, 3, 3), P, int32 (1), int32 (1), int32 (1), int32 (1));
%! assert (P', 1:9);
