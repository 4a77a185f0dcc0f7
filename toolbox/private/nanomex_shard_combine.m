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
%   set of no sample. PER may also be the struct of the blocks' results
%   joined in one array (see NANOMEX_SHARD_RESULTS), PER.joined: the
%   result itself, or the objectives' columns, one per block, added in
%   block order here as well.
if isstruct(per)
  out = joined(form, per.joined, probe_out);
  return;
end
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

function out = joined(form, M, probe_out)
if strcmp(form.combine, 'cat')
  out = {M};
  return;
end
total = M(:, 1);
for b = 2:size(M, 2)
  total = total + M(:, b);
end
out = cell(1, numel(probe_out));
at = 0;
for k = 1:numel(probe_out)
  n = numel(probe_out{k});
  out{k} = reshape(total(at + 1:at + n), size(probe_out{k}));
  at = at + n;
end
end
