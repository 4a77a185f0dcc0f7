% PATCH_PROJECT  Add the basis projection of every centred patch into a coefficient matrix, in place.
%
% patch_project (image, coefficients, radius, height, width, planes, basis, mean)
%
% For every interior pixel, takes its patch exactly as patch_gather does,
% subtracts mean, and adds basis*(patch - mean) into the pixel's column of
% coefficients, without ever holding the whole patch matrix.
%
% Arguments
%   image         double, the bordered Hp x Wp x C image of patch_gather.
%   coefficients  double, Mc x (at least height*width), Mc >= K: added to in place.
%   radius, height, width, planes   int32 scalars, as for patch_gather;
%                 radius and planes must be at least 0.
%   basis         double, K x Nb with Nb <= L = planes*(2*radius+1)^2 and
%                 K <= Mc; row m is basis vector m, column b weighs patch
%                 element b. Only the first Nb patch elements take part.
%   mean          double, at least L elements: the patch to subtract.
%
% Result: none. Interior pixel (y, x) owns column (x-1)*height + y; rows 1..K
% of columns 1..height*width gain basis*(patch - mean(1:Nb)); everything else
% keeps its values. Nothing is cleared: pass zeros for the projection alone;
% a second call adds it again. Each coefficient is built as c + d(1)*basis(m,1),
% then + d(2)*basis(m,2), and so on, in that order, so results do not depend
% on the machine. A zero or negative height or width changes nothing.
%
% Errors (identifier nanomex:patch_project:<reason>)
%   nargin, nargout, argClass  as for patch_gather (basis and mean double too)
%   setting   radius or planes negative, or a patch length beyond 2^31-1
%   argShape  basis with more than L columns or more than Mc rows;
%             coefficients with fewer than height*width columns
%   argSize   mean with fewer than L elements, image with fewer than Hp*Wp*C
%
% In place: the module writes into the storage of argument 2 (coefficients). MATLAB and
% Octave share an array's storage between variables until one of them is
% written, so the write reaches every variable that shares the array: after
% B = coefficients, or through struct fields, cell elements or coefficients(:), B changes too.
% An argument that arrives as a copy (a range such as 1:3, a transpose, an
% arithmetic result) receives the write in the copy, and it is lost.
% Safe pattern: create the array fresh, e.g. with zeros, right before the call,
% and pass it as a plain variable:
%     Q = zeros (K, height*width); patch_project (image, Q, ...);
%
% Example
%   img = randn (7, 5, 2);                       % r = 1, 5 x 3 interior, 2 planes
%   Q = zeros (18, 15);
%   patch_project (img, Q, int32 (1), int32 (5), int32 (3), int32 (2), eye (18), zeros (18, 1));
%   % Q now equals what patch_gather writes for the same image
%
% See also patch_gather.
function patch_project (varargin)
  error ("nanomex:notBuilt", ["patch_project: the compiled module is missing from the path.\n", ...
         "Build it with 'make' at the top of the nanomex source tree, then run\n", ...
         "addpath build/octave toolbox  (from that folder)."]);
end

%!test
%! img = randn (7, 5, 2);
%! P = zeros (18, 15);
%! patch_gather (img, P, int32 (1), int32 (5), int32 (3), int32 (2));
%! Q = zeros (18, 15);
%! patch_project (img, Q, int32 (1), int32 (5), int32 (3), int32 (2), eye (18), zeros (18, 1));
%! assert (Q, P);
