function blocks = nanomex_shard_split(form, data, block, count)
%NANOMEX_SHARD_SPLIT  The blocks of a sharded data set.
%   BLOCKS = NANOMEX_SHARD_SPLIT(FORM, DATA, BLOCK, COUNT) cuts the
%   per-sample arrays DATA (a cell, checked by NANOMEX_SHARD_CHECK) into
%   blocks of BLOCK samples, the last one shorter: BLOCKS{b} is the cell
%   of block b's arrays. Each is an array of its own: none shares storage
%   with the caller's (Octave shares a range of columns, or the whole
%   array, until one is written), so that a later write into the caller's
%   arrays in place (column_swap, patch_gather) cannot reach the blocks.
nb = ceil(count / block);
blocks = cell(1, nb);
x = data{1};
for b = 1:nb
  r = (b - 1) * block + 1:min(b * block, count);
  switch form.split
    case 'columns'
      d = {x(:, r)};
    case 'images'
      d = {x(:, :, :, r)};
    case 'elements'
      d = {x(r)};
  end
  for k = 2:numel(data)
    y = data{k};
    d{k} = y(r);
  end
  for k = 1:numel(d)
    d{k} = own(d{k});
  end
  blocks{b} = d;
end
end

function a = own(a)
% A copy of its own: writing one element unshares the storage (the value,
% and so its bits, -0 and NaN payloads included, stay as they are).
if ~isempty(a)
  a(1) = a(1);
end
end
