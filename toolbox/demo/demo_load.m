function data = demo_load(opts)
%DEMO_LOAD  Fashion-MNIST for the demo steps.
%   DATA = DEMO_LOAD(OPTS) reads the four IDX files of Fashion-MNIST from
%   OPTS.data (60000 training and 10000 test images of 28 x 28 clothing
%   items in ten classes) into the struct DATA:
%     Xtr, Xte    784 x S and 784 x T pixels in [0, 1], one image per
%                 column, each column a column-major 28 x 28 image
%     ytr, yte    1 x S and 1 x T labels 1..10
%     mu          the mean training image; Xc, Xtc the centred images
%     names       the ten class names
%   With OPTS.quick the first 6000 training and 2000 test images are kept.
%
%   Example
%     data = demo_load(demo_options('quick'));
%     r = demo_tree(data, demo_options('quick'));
if nargin < 1, opts = demo_options(); end
demo_title(opts, 'Loading Fashion-MNIST from %s', opts.data);
t0 = tic();
file = @(name) fullfile(opts.data, name);
if ~exist(file('train-images-idx3-ubyte.gz'), 'file')
  error('nanomex:demo', ['nanomex_demo: Fashion-MNIST not found in %s; install Debian''s ' ...
        'dataset-fashion-mnist package or pass ''data'', FOLDER'], opts.data);
end
data.Xtr = images(nanomex_read_idx(file('train-images-idx3-ubyte.gz')));
data.ytr = double(nanomex_read_idx(file('train-labels-idx1-ubyte.gz')))' + 1;
data.Xte = images(nanomex_read_idx(file('t10k-images-idx3-ubyte.gz')));
data.yte = double(nanomex_read_idx(file('t10k-labels-idx1-ubyte.gz')))' + 1;
if opts.quick
  data.Xtr = data.Xtr(:, 1:6000); data.ytr = data.ytr(1:6000);
  data.Xte = data.Xte(:, 1:2000); data.yte = data.yte(1:2000);
end
data.K = 10;
data.names = {'T-shirt', 'Trouser', 'Pullover', 'Dress', 'Coat', 'Sandal', ...
              'Shirt', 'Sneaker', 'Bag', 'Boot'};
data.mu = mean(data.Xtr, 2);
data.Xc = data.Xtr - data.mu;
data.Xtc = data.Xte - data.mu;
data.time = toc(t0);
demo_say('   %d training and %d test images of %d pixels, %d classes (%.1f s)\n', ...
         size(data.Xtr, 2), size(data.Xte, 2), size(data.Xtr, 1), data.K, data.time);
end

% N x 28 x 28 uint8 (row, column) to 784 x N doubles in [0, 1].
function X = images(A)
X = reshape(permute(double(A) / 255, [2 3 1]), 28 * 28, []);
end
