% Q = patch_project_loop (images, args): patch_project's full result as a
% user writes it without the sharded calls: one module call per image
% (along dimension 4) into fresh zeros, as the module's help asks, each
% image's projections copied into a K x HEIGHT*WIDTH x N result; ARGS are
% patch_project's settings after COEF (RADIUS, HEIGHT, WIDTH, PLANES,
% BASIS, MU).
function Q = patch_project_loop (images, args)
  K = size (args{5}, 1);
  n = double (args{2}) * double (args{3});
  count = size (images, 4);
  Q = zeros (K, n, count);
  for i = 1:count
    q = zeros (K, n);
    patch_project (images(:, :, :, i), q, args{:});
    Q(:, :, i) = q;
  end
end
