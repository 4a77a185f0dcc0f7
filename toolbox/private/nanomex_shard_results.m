function [bytes, shape] = nanomex_shard_results(form, probe_out, count, nb, then, data_shape)
%NANOMEX_SHARD_RESULTS  The size of a sharded call's results.
%   [BYTES, SHAPE] = NANOMEX_SHARD_RESULTS(FORM, PROBE_OUT, COUNT, NB, THEN,
%   DATA_SHAPE) is what the results of a call of FORM's module take over a
%   data set of COUNT samples in NB blocks (PROBE_OUT its results on no
%   sample, or on one image; DATA_SHAPE the size of squash_interp's X):
%   BYTES all the blocks' results (0, unknown, with a per-block function
%   THEN), and SHAPE the size of a result joined side by side ([] for the
%   objectives' sums, with THEN, or for no sample).
bytes = 0;
shape = [];
if ~isempty(then)
  return;
end
w = whos('probe_out');
switch form.combine
  case 'sum'
    bytes = w.bytes * nb;
  case 'cat'
    switch form.split
      case 'images'
        shape = [size(probe_out{1}, 1), size(probe_out{1}, 2), count];
      case 'columns'
        shape = [max(size(probe_out{1}, 1), 1), count];
      case 'elements'
        shape = data_shape;
    end
    bytes = 8 * prod(shape);
    if count == 0
      shape = [];
    end
end
end
