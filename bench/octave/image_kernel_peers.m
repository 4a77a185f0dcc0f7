% Timings of the image and index modules against vectorised Octave peers
% (run by bench/image_kernels.m; argv(){1} is the module folder).
args = argv ();
addpath (args{1});
1;

function t = best (f, runs)
  t = inf;
  for r = 1:runs
    tic; f (); t = min (t, toc);
  end
end

% Peak resident memory above the current level while f runs, in MB.
function mb = peak_mb (f)
  fid = fopen ("/proc/self/clear_refs", "w"); fprintf (fid, "5"); fclose (fid);
  s = fileread ("/proc/self/status");
  rss = sscanf (regexp (s, 'VmRSS:\s*(\d+)', 'tokens', 'once'){1}, "%d");
  f ();
  s = fileread ("/proc/self/status");
  hwm = sscanf (regexp (s, 'VmHWM:\s*(\d+)', 'tokens', 'once'){1}, "%d");
  mb = (hwm - rss) / 1024;
end

% ---- patch_gather: r = 3, H = W = 256, C = 3 ----------------------------
r = 3; H = 256; W = 256; C = 3; L = C * (2*r+1)^2;
img = randn (H + 2*r, W + 2*r, C);
Hp = H + 2*r; Wp = W + 2*r;
% the index matrix of the vectorised gather: one column per position
[ii, jj, zz] = ndgrid (0:2*r, 0:2*r, 0:C-1);
offs = ii(:) + Hp * (jj(:) + Wp * zz(:));
[yy, xx] = ndgrid (0:H-1, 0:W-1);
idx = 1 + offs + (yy(:) + Hp * xx(:))';
P = zeros (L, H*W);
t_mod = best (@() patch_gather (img, P, int32 (r), int32 (H), int32 (W), int32 (C)), 7);
P2 = img(idx);
assert (isequal (P, P2));
clear P2;
t_peer = best (@() img(idx), 5);
printf ("patch_gather r=%d, %dx%dx%d (%d x %d output)\n", r, H, W, C, L, H*W);
printf ("  patch_gather (existing P)          %8.2f ms\n", 1e3 * t_mod);
printf ("  img(idx), precomputed index        %8.2f ms   %5.2fx slower (goal >= 3)\n", ...
        1e3 * t_peer, t_peer / t_mod);
t_fresh = best (@() patch_gather (img, zeros (L, H*W), int32 (r), int32 (H), int32 (W), int32 (C)), 5);
printf ("  zeros + patch_gather (fresh P)     %8.2f ms   img(idx) is %5.2fx slower\n", ...
        1e3 * t_fresh, t_peer / t_fresh);
% the single-column gathers over the whole image, into one H-column array
Q = zeros (L, H);
t_col = best (@() arrayfun (@(c) patch_gather_column (img, Q, int32 (r), int32 (H), int32 (W), int32 (C), int32 (c)), 1:W), 5);
t_sub = best (@() arrayfun (@(c) patch_gather_column_subsampled (img, Q, int32 (r), int32 (H), int32 (W), int32 (C), int32 (c), int32 (1)), 1:W), 5);
cidx = idx(:, 1:H);
t_colpeer = best (@() arrayfun (@(c) img(cidx + (c-1)*Hp), 1:W, "UniformOutput", false), 5);
printf ("  patch_gather_column x %d          %8.2f ms   img(idx column) x %d: %5.2fx slower\n", ...
        W, 1e3 * t_col, W, t_colpeer / t_col);
printf ("  ..._subsampled step 1 x %d        %8.2f ms   %5.2fx slower\n", ...
        W, 1e3 * t_sub, t_colpeer / t_sub);
clear P idx cidx Q;

% ---- patch_project: r = 2, C = 3, H = W = 256, K = L = 75 -----------------
r = 2; L = C * (2*r+1)^2; K = 75;
img = randn (H + 2*r, W + 2*r, C);
B = randn (K, L); mu = randn (L, 1);
P = zeros (L, H*W);
patch_gather (img, P, int32 (r), int32 (H), int32 (W), int32 (C));
t_proj = best (@() patch_project (img, zeros (K, H*W), int32 (r), int32 (H), int32 (W), int32 (C), B, mu), 5);
t_blas = best (@() B * (P - mu), 5);
Q = zeros (K, H*W);
m_proj = peak_mb (@() patch_project (img, Q, int32 (r), int32 (H), int32 (W), int32 (C), B, mu));
m_blas = peak_mb (@() B * (P - mu));
Q = zeros (K, H*W);
patch_project (img, Q, int32 (r), int32 (H), int32 (W), int32 (C), B, mu);
err = max (abs (Q(:) - reshape (B * (P - mu), [], 1)));
printf ("patch_project r=%d, %dx%dx%d, K = L = %d\n", r, H, W, C, K);
printf ("  patch_project (fresh zeros)        %8.2f ms   extra peak %6.1f MB (into existing)\n", ...
        1e3 * t_proj, m_proj);
printf ("  B * (P - mu) on gathered P          %8.2f ms   extra peak %6.1f MB   %4.2fx slower (goal >= 1)\n", ...
        1e3 * t_blas, m_blas, t_blas / t_proj);
printf ("  largest difference to the BLAS result %.2g\n", err);
clear P Q;

% ---- column_swap: 2000 x 2000 ---------------------------------------------
n = 2000;
A = randn (n);
Pv = int32 (randi (n, 1, n));
perm = 1:n;
for c = 1:n
  perm([c Pv(c)]) = perm([Pv(c) c]);
end
A1 = A + 0;
column_swap (A1, Pv);
assert (isequal (A1, A(:, perm)));
t_swap = best (@() column_swap (A1, Pv), 7);
t_perm = best (@() A(:, perm), 7);
printf ("column_swap %d x %d\n", n, n);
printf ("  column_swap (in place)             %8.2f ms\n", 1e3 * t_swap);
printf ("  A(:, perm)                         %8.2f ms   %4.2fx slower (goal >= 2)\n", ...
        1e3 * t_perm, t_perm / t_swap);
clear A A1;

% ---- projection_tree_eval: depth 12, K = 4095, 100000 samples of D = 64 ----
d = 12; inner = 2^d - 1; nodes = 2*inner + 1; D = 64; N = 100000;
np = [(1:inner)'; zeros(inner + 1, 1)];
nt = [0.1 * randn(inner, 1); zeros(inner + 1, 1)];
nc = [2*(1:inner)' 2*(1:inner)'+1; zeros(inner + 1, 2)];
X = randn (D, N); V = randn (D, inner); mu = 0.1 * randn (D, 1);
function node = descent (np, nt, nc, X, V, mu)
  node = ones (1, columns (X));
  Xc = X - mu;
  live = np(node)' != 0;
  while any (live)
    p = np(node(live));
    v = sum (Xc(:, live) .* V(:, p), 1);
    side = 1 + (v > nt(node(live))');
    node(live) = nc(node(live)' + (side' - 1) * rows (nc));
    live = np(node)' != 0;
  end
end
t_tree = best (@() projection_tree_eval (np, nt, nc, X, V, mu), 5);
t_mcode = best (@() descent (np, nt, nc, X, V, mu), 3);
assert (isequal (projection_tree_eval (np, nt, nc, X, V, mu), descent (np, nt, nc, X, V, mu)));
printf ("projection_tree_eval depth %d, K = %d, %d samples of D = %d\n", d, inner, N, D);
printf ("  projection_tree_eval               %8.2f ms\n", 1e3 * t_tree);
printf ("  level-by-level m-code descent      %8.2f ms   %4.2fx slower (goal >= 5)\n", ...
        1e3 * t_mcode, t_mcode / t_tree);
