% F = patch_features_blocks (images, args, block): the demo's pooled patch
% features (patch_features_loop) computed serially a block of BLOCK images
% at a time, each block projected with patch_project_loop and pooled at
% once with demo_pooled_features: the serial code a user writes with the
% per-block function of the sharded call, and the same bits.
function F = patch_features_blocks (images, args, block)
  count = size (images, 4);
  parts = cell (1, ceil (count / block));
  for b = 1:numel (parts)
    r = (b - 1) * block + 1:min (b * block, count);
    parts{b} = demo_pooled_features (patch_project_loop (images(:, :, :, r), args));
  end
  F = [parts{:}];
end
