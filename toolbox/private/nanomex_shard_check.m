function [count, shape, probe] = nanomex_shard_check(form, data)
%NANOMEX_SHARD_CHECK  NANOMEX_SHARD's check of the per-sample arrays.
%   [COUNT, SHAPE, PROBE] = NANOMEX_SHARD_CHECK(FORM, DATA) refuses, with
%   an identified error of nanomex_shard, per-sample arrays DATA (a cell,
%   in the order of FORM.data) that are not real full double arrays, of
%   the wrong dimensions, or too short for the samples of the first. COUNT
%   is the number of samples (images, elements), SHAPE the size of the
%   first array, and PROBE the per-sample arrays of no sample (of one
%   image, for patch_project), on which a call's arguments are checked.
for k = 1:numel(data)
  a = data{k};
  if ~(isa(a, 'double') && isreal(a) && ~issparse(a))
    error('nanomex:nanomex_shard:argClass', ...
          'nanomex_shard: argument %d (%s) must be a real full double array, got %s', ...
          k + 1, form.data{k}, describe(a));
  end
end
x = data{1};
shape = size(x);
switch form.split
  case 'columns'
    if ndims(x) > 2
      error('nanomex:nanomex_shard:argShape', ...
            'nanomex_shard: argument 2 (%s) must be a matrix, one sample per column, got %d dimensions', ...
            form.data{1}, ndims(x));
    end
    count = size(x, 2);
    probe = [{zeros(size(x, 1), 0)}, repmat({zeros(1, 0)}, 1, numel(data) - 1)];
  case 'images'
    if ndims(x) > 4
      error('nanomex:nanomex_shard:argShape', ...
            'nanomex_shard: argument 2 (%s) must be Hp x Wp x C x N, got %d dimensions', ...
            form.data{1}, ndims(x));
    end
    count = size(x, 4);
    if count > 0
      probe = {x(:, :, :, 1)};
    else
      probe = {zeros(size(x, 1), size(x, 2), size(x, 3))};
    end
  case 'elements'
    count = numel(x);
    probe = {zeros(0, 1)};
end
for k = 2:numel(data)
  if numel(data{k}) < count
    error('nanomex:nanomex_shard:argSize', ...
          'nanomex_shard: argument %d (%s) has %d elements; it needs at least %d (one per sample)', ...
          k + 1, form.data{k}, numel(data{k}), count);
  end
end
end

function text = describe(a)
if issparse(a)
  text = ['sparse ' class(a)];
elseif isnumeric(a) && ~isreal(a)
  text = ['complex ' class(a)];
else
  text = class(a);
end
end
