function [bytes, shape, stride] = nanomex_shard_results(form, probe_out, count, nb, block, then, data_shape)
%NANOMEX_SHARD_RESULTS  The size of a sharded call's results, and how they are laid out joined.
%   [BYTES, SHAPE, STRIDE] = NANOMEX_SHARD_RESULTS(FORM, PROBE_OUT, COUNT,
%   NB, BLOCK, THEN, DATA_SHAPE) is what the results of a call of FORM's
%   module take over a data set of COUNT samples in NB blocks of BLOCK
%   (PROBE_OUT its results on no sample, or on one image; DATA_SHAPE the
%   size of squash_interp's X): BYTES all the blocks' results (0, unknown,
%   with a per-block function THEN), and the array they make joined, in
%   which block b's results, each as a column, one after the other, start
%   at element (b - 1) * STRIDE + 1: of size SHAPE, the result itself
%   where the blocks' results go side by side (patch_project, the tree,
%   squash_interp), or one column per block of the objectives' results
%   (then added in block order). SHAPE is [] with THEN or for no sample.
bytes = 0;
shape = [];
stride = 0;
if ~isempty(then) || count == 0
  return;
end
w = whos('probe_out');
bytes = w.bytes * nb;
switch form.combine
  case 'sum'
    stride = sum(cellfun('prodofsize', probe_out));
    shape = [stride, nb];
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
    stride = block * prod(shape) / count;
end
end
