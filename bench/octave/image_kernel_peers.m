% The image and index modules and projection_tree_eval against vectorised
% Octave peers, run by bench/image_kernels.m through bench_children. Data:
% uniform and normal random images, matrices and samples (shapes below).
1;
addpath (fileparts (mfilename ("fullpath")));
S = bench_session ();
timing = strcmp (S.mode, "time");

% ---- patch_gather: r = 3, H = W = 256, C = 3 ----------------------------
r = 3; H = 256; W = 256; C = 3; L = C * (2*r+1)^2;
rand ("seed", 1); randn ("seed", 1);
img = randn (H + 2*r, W + 2*r, C);
Hp = H + 2*r; Wp = W + 2*r;
% the index matrix of the vectorised gather: one column per position
[ii, jj, zz] = ndgrid (0:2*r, 0:2*r, 0:C-1);
offs = ii(:) + Hp * (jj(:) + Wp * zz(:));
[yy, xx] = ndgrid (0:H-1, 0:W-1);
idx = 1 + offs + (yy(:) + Hp * xx(:))';
P = zeros (L, H*W);
if (timing)
  patch_gather (img, P, int32 (r), int32 (H), int32 (W), int32 (C));
  assert (isequal (P, img(idx)));
  printf ("patch_gather r = %d, %d x %d x %d normal random image (%d x %d output)\n", r, H, W, C, L, H*W);
end
S = bench_compare (S, "gather", "patch_gather into an existing P", ...
                   @() patch_gather (img, P, int32 (r), int32 (H), int32 (W), int32 (C)), ...
                   @() img(idx), 0, 7, 3);
S = bench_compare (S, "gather_fresh", "zeros + patch_gather (fresh P)", ...
                   @() patch_gather (img, zeros (L, H*W), int32 (r), int32 (H), int32 (W), int32 (C)), ...
                   @() img(idx), 0, 7, []);
% the single-column gathers over the whole image, one call per image
% column into one H-column array, against the column's index block applied
% one image column at a time (each result kept until the next)
function gather_columns (img, Q, r, H, W, C, step)
  for c = 1:W
    if (isempty (step))
      patch_gather_column (img, Q, int32 (r), int32 (H), int32 (W), int32 (C), int32 (c));
    else
      patch_gather_column_subsampled (img, Q, int32 (r), int32 (H), int32 (W), int32 (C), ...
                                      int32 (c), int32 (step));
    end
  end
end
function index_columns (img, cidx, Hp, W)
  for c = 1:W
    Qc = img(cidx + (c-1)*Hp);
  end
end
Q = zeros (L, H);
cidx = idx(:, 1:H);
S = bench_compare (S, "column", sprintf ("patch_gather_column x %d", W), ...
                   @() gather_columns (img, Q, r, H, W, C, []), ...
                   @() index_columns (img, cidx, Hp, W), 0, 5, []);
S = bench_compare (S, "column_sub", sprintf ("..._subsampled step 1 x %d", W), ...
                   @() gather_columns (img, Q, r, H, W, C, 1), ...
                   @() index_columns (img, cidx, Hp, W), 0, 5, []);
clear P idx cidx Q;

% ---- patch_project: r = 2, C = 3, H = W = 256, K = L = 75 -----------------
r = 2; L = C * (2*r+1)^2; K = 75;
img = randn (H + 2*r, W + 2*r, C);
B = randn (K, L); mu = randn (L, 1);
P = zeros (L, H*W);
patch_gather (img, P, int32 (r), int32 (H), int32 (W), int32 (C));
if (timing)
  Q = zeros (K, H*W);
  patch_project (img, Q, int32 (r), int32 (H), int32 (W), int32 (C), B, mu);
  printf ("patch_project r = %d, %d x %d x %d normal random image, K = L = %d (largest difference to the BLAS result %.2g)\n", ...
          r, H, W, C, K, max (abs (Q(:) - reshape (B * (P - mu), [], 1))));
  clear Q;
end
S = bench_compare (S, "project", "zeros + patch_project (fresh output)", ...
                   @() patch_project (img, zeros (K, H*W), int32 (r), int32 (H), int32 (W), int32 (C), B, mu), ...
                   @() B * (P - mu), 0, 5, 1);
clear P;

% ---- column_swap: 2000 x 2000 ---------------------------------------------
n = 2000;
A = randn (n);
Pv = int32 (randi (n, 1, n));
perm = 1:n;
for c = 1:n
  perm([c Pv(c)]) = perm([Pv(c) c]);
end
if (timing)
  A1 = A + 0;
  column_swap (A1, Pv);
  assert (isequal (A1, A(:, perm)));
  printf ("column_swap %d x %d normal random, random exchange vector\n", n, n);
end
A1 = A + 0;
S = bench_compare (S, "swap", "column_swap (in place)", @() column_swap (A1, Pv), ...
                   @() A(:, perm), 0, 7, 2);
clear A A1;

% ---- projection_tree_eval: depth 12, K = 4095, 100000 samples of D = 64 ----
d = 12; inner = 2^d - 1; D = 64; N = 100000;
np = [(1:inner)'; zeros(inner + 1, 1)];
nt = [0.1 * randn(inner, 1); zeros(inner + 1, 1)];
nc = [2*(1:inner)' 2*(1:inner)'+1; zeros(inner + 1, 2)];
X = randn (D, N); V = randn (D, inner); mu = 0.1 * randn (D, 1);
% The strongest m-code descent: a chunk of samples at a time, one tree level
% at a time, vectorised over the chunk's samples that have not reached a
% leaf (each projection a column sum, in the same order as the module's).
function node = descent (np, nt, nc, X, V, mu, chunk)
  N = columns (X); node = ones (1, N); Mn = rows (nc);
  for s = 1:chunk:N
    e = min (s + chunk - 1, N);
    Xc = X(:, s:e) - mu;
    nd = ones (1, e - s + 1);
    live = find (np(nd) != 0);
    while (! isempty (live))
      v = sum (Xc(:, live) .* V(:, np(nd(live))), 1);
      side = v > nt(nd(live))';
      nd(live) = nc(nd(live) + side * Mn);
      live = live(np(nd(live)) != 0);
    end
    node(s:e) = nd;
  end
end
if (timing)
  assert (isequal (projection_tree_eval (np, nt, nc, X, V, mu), descent (np, nt, nc, X, V, mu, 4096)));
  printf ("projection_tree_eval depth %d (K = %d directions), %d normal random samples of D = %d\n", ...
          d, inner, N, D);
end
for chunk = [4096 1024]
  S = bench_compare (S, sprintf ("tree%d", chunk), ...
                     sprintf ("projection_tree_eval vs chunks of %d", chunk), ...
                     @() projection_tree_eval (np, nt, nc, X, V, mu), ...
                     @() descent (np, nt, nc, X, V, mu, chunk), 1, 5, 5);
end
% Degenerate extents cost nothing: 2^26 directions without elements (D = 0).
empty = {@() projection_tree_eval (0, 0, [1 1], zeros (0, 3), zeros (0, 2^26), []), ...
         @() projection_tree_eval ([1 0 0], [0 0 0], [2 3; 0 0; 0 0], zeros (0, 3), zeros (0, 2^26), [])};
if (strcmp (S.mode, "memory"))
  S.mem.tree_empty = cellfun (@(f) bench_peak_mb (f, 1), empty);
else
  printf ("projection_tree_eval with 2^26 directions of D = 0 elements, 3 samples\n");
  roots = {"a leaf root", "an inner root"};
  for k = 1:2
    if (isfield (S.mem, "tree_empty")), m = S.mem.tree_empty(k); else, m = NaN; end
    printf ("  %-42s %9.3f ms  peak extra %8.3f MB\n", roots{k}, 1e3 * bench_time (empty{k}, 1, 5), m);
  end
end
bench_finish (S);
