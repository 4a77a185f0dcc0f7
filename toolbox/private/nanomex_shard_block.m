function [out, err] = nanomex_shard_block(module, data, args, nout)
%NANOMEX_SHARD_BLOCK  One module call on one block of a sharded data set.
%   [OUT, ERR] = NANOMEX_SHARD_BLOCK(MODULE, DATA, ARGS, NOUT) calls MODULE
%   on the block's per-sample arrays DATA (a cell, in the order
%   NANOMEX_SHARD takes them) and the per-call arguments ARGS (the cell
%   NANOMEX_SHARDED received), asking for NOUT results, and returns them in
%   the cell OUT. An error is not raised: ERR is then a struct with the
%   error's identifier and message and OUT is empty; ERR is empty
%   otherwise. The same function serves the caller's own calls (serially,
%   and for the check of the arguments), the parfor loop and the workers of
%   octave-parallel, so that every engine makes the same module calls.
%
%   patch_project is called once per image of the block, each time on
%   fresh zeros of K x HEIGHT*WIDTH (K the rows of BASIS), and the block's
%   result is K x HEIGHT*WIDTH x (images of the block).
out = {};
err = [];
try
  res = cell(1, nout);
  switch module
    case 'logistic_objective'
      [res{:}] = logistic_objective(data{1}, data{2}, args{1}, data{3});
    case 'perceptron_objective'
      [res{:}] = perceptron_objective(data{1}, data{2}, args{1}, args{2}, data{3});
    case 'projection_tree_eval'
      [res{:}] = projection_tree_eval(args{1}, args{2}, args{3}, data{1}, args{4}, args{5});
    case 'patch_project'
      res = {project_images(data{1}, args)};
    case 'squash_interp'
      [res{:}] = squash_interp(data{1});
    otherwise
      error('nanomex:internal', 'nanomex_shard_block: %s has no sharded form', module);
  end
  out = res;
catch e
  err = struct('identifier', e.identifier, 'message', e.message);
end
end

function Q = project_images(images, args)
% patch_project of every image (along dimension 4) onto fresh zeros.
K = size(args{5}, 1);
n = setting(args{2}) * setting(args{3});
count = size(images, 4);
Q = zeros(K, n, count);
for i = 1:count
  q = zeros(K, n);
  patch_project(images(:, :, :, i), q, args{:});
  Q(:, :, i) = q;
end
end

function v = setting(s)
% A HEIGHT or WIDTH setting as a count of positions (0 when it is none:
% patch_project itself refuses what is not a setting).
v = 0;
if isnumeric(s) && ~isempty(s) && isreal(s)
  v = max(double(s(1)), 0);
end
end
