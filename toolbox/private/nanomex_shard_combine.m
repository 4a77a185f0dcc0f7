function out = nanomex_shard_combine(form, per, probe_out, shape, then)
%NANOMEX_SHARD_COMBINE  The blocks' results of a sharded call, put together.
%   OUT = NANOMEX_SHARD_COMBINE(FORM, PER, PROBE_OUT, SHAPE, THEN) joins the
%   blocks' results PER (PER{b} the cell of block b's results) in block
%   order, whatever worker computed them and whenever: the objectives'
%   results added one block at a time (((r1 + r2) + r3) + ...), the
%   others side by side (squash_interp's reshaped to SHAPE, the size of
%   its X). With a per-block function THEN, each block's one result is
%   joined along its last dimension (the second for a matrix or a
%   vector). PROBE_OUT, the results on no sample, is the answer for a data
%   set of no sample.
nb = numel(per);
if nb == 0
  out = probe_out;
  switch form.split
    case 'images'
      out = {probe_out{1}(:, :, [])};
    case 'elements'
      out = {reshape(probe_out{1}, shape)};
  end
  if ~isempty(then)
    out = {then(out{:})};
  end
  return;
end
if ~isempty(then)
  parts = cellfun(@(p) p{1}, per, 'UniformOutput', false);
  out = {cat(max(ndims(parts{1}), 2), parts{:})};
  return;
end
switch form.combine
  case 'sum'
    out = per{1};
    for b = 2:nb
      for k = 1:numel(out)
        out{k} = out{k} + per{b}{k};
      end
    end
  case 'cat'
    parts = cellfun(@(p) p{1}, per, 'UniformOutput', false);
    switch form.split
      case 'columns'
        out = {cat(2, parts{:})};
      case 'images'
        out = {cat(3, parts{:})};
      case 'elements'
        parts = cellfun(@(p) p(:), parts, 'UniformOutput', false);
        out = {reshape(cat(1, parts{:}), shape)};
    end
end
end
