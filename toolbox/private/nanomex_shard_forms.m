function form = nanomex_shard_forms(module)
%NANOMEX_SHARD_FORMS  What each module with a sharded form takes and gives.
%   NAMES = NANOMEX_SHARD_FORMS() lists the modules with a sharded form.
%   FORM = NANOMEX_SHARD_FORMS(MODULE) is MODULE's form: a struct with
%     module    the module's name
%     data      the names of its per-sample arrays, made resident
%     per_call  the names of its per-call arguments
%     most_out  the most results it gives
%     split     how the per-sample arrays are cut into blocks: 'columns'
%               (of a matrix, and the elements of the others), 'images'
%               (along dimension 4) or 'elements'
%     combine   how the blocks' results are put together: 'sum' (added in
%               block order) or 'cat' (side by side in block order)
%     unit      what a sample is called in messages
%     block     the default samples per block
%     run       @(data, args, nout) the module's call on one block: DATA
%               the block's per-sample arrays, ARGS the per-call
%               arguments; a cell of NOUT results
%   FORM is empty for a module without one. This table is the one place
%   that knows the sharded modules: nanomex_shard, its checks and the
%   workers' block calls all read it.
names = {'logistic_objective', 'perceptron_objective', 'projection_tree_eval', ...
         'patch_project', 'squash_interp'};
if nargin < 1
  form = names;
  return;
end
form = [];
if ~ischar(module)
  return;
end
base = struct('module', module, 'data', {{'X', 'Y', 'WT'}}, 'per_call', {{}}, 'most_out', 1, ...
              'split', 'columns', 'combine', 'cat', 'unit', 'samples', 'block', 4096, 'run', []);
switch module
  case 'logistic_objective'
    form = base;
    form.per_call = {'W'};
    form.most_out = 2;
    form.combine = 'sum';
    form.run = @(d, a, n) call(n, @logistic_objective, d{1}, d{2}, a{1}, d{3});
  case 'perceptron_objective'
    form = base;
    form.per_call = {'W2', 'W1'};
    form.most_out = 3;
    form.combine = 'sum';
    form.run = @(d, a, n) call(n, @perceptron_objective, d{1}, d{2}, a{1}, a{2}, d{3});
  case 'projection_tree_eval'
    form = base;
    form.data = {'SAMPLES'};
    form.per_call = {'PROJ', 'THR', 'KIDS', 'DIRS', 'MU'};
    form.run = @(d, a, n) call(n, @projection_tree_eval, a{1}, a{2}, a{3}, d{1}, a{4}, a{5});
  case 'patch_project'
    form = base;
    form.data = {'IMAGES'};
    form.per_call = {'RADIUS', 'HEIGHT', 'WIDTH', 'PLANES', 'BASIS', 'MU'};
    form.split = 'images';
    form.unit = 'images';
    form.block = 256;
    form.run = @(d, a, n) project_images(d{1}, a);
  case 'squash_interp'
    form = base;
    form.data = {'X'};
    form.split = 'elements';
    form.unit = 'elements';
    form.block = 65536;
    form.run = @(d, a, n) call(n, @squash_interp, d{1});
end
end

function res = call(nout, fun, varargin)
res = cell(1, nout);
[res{:}] = fun(varargin{:});
end

function res = project_images(images, args)
% patch_project of every image (along dimension 4) onto fresh zeros of
% K x HEIGHT*WIDTH (K the rows of BASIS): {K x HEIGHT*WIDTH x images}.
K = size(args{5}, 1);
n = setting(args{2}) * setting(args{3});
count = size(images, 4);
Q = zeros(K, n, count);
for i = 1:count
  q = zeros(K, n);
  patch_project(images(:, :, :, i), q, args{:});
  Q(:, :, i) = q;
end
res = {Q};
end

function v = setting(s)
% A HEIGHT or WIDTH setting as a count of positions (0 when it is none:
% patch_project itself refuses what is not a setting).
v = 0;
if isnumeric(s) && ~isempty(s) && isreal(s)
  v = max(double(s(1)), 0);
end
end
