function img = demo_bordered(x, r, H, W)
%DEMO_BORDERED  An image with a zero border, as a column for the patch modules.
%   IMG = DEMO_BORDERED(X, R) puts the 784 elements of X (a column-major
%   28 x 28 image) inside a zero border R pixels wide and returns the
%   (28 + 2R)^2 elements as a column. DEMO_BORDERED(X, R, H, W) does the
%   same for an H x W image.
if nargin < 3, H = 28; W = 28; end
img = zeros(H + 2 * r, W + 2 * r);
img(r + (1:H), r + (1:W)) = reshape(x, H, W);
img = img(:);
end
