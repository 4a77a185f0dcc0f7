% nanomex: compiled numerical kernels for MATLAB and GNU Octave
% Version 0.1.0
%
% Networks and regression
%   perceptron_objective           - Log-likelihood of a two-layer network and its gradient
%   perceptron_train               - One pass of stochastic gradient ascent on a tanh network (in place)
%   logistic_objective             - Log-likelihood of multinomial logistic regression and its gradient
%   squash_interp                  - Hyperbolic tangent by linear interpolation in a table
%
% Images
%   patch_gather                   - Patches of every pixel of a bordered image into matrix columns (in place)
%   patch_gather_column            - The same for the pixels of one image column (in place)
%   patch_gather_column_subsampled - The same with a thinned window (in place)
%   patch_project                  - Projections of centred patches onto a basis, added in place
%
% Trees and permutations
%   projection_tree_eval           - Leaf reached by each sample in a tree of linear projections
%   column_swap                    - Column exchanges in place, one per entry of an index vector
%
% Matrix class
%   matmul_probe                   - Print a product formed with the toolbox's matrix class
%
% Tools
%   nanomex_build                  - Compile every module with mex (MATLAB or Octave)
%   nanomex_demo                   - Every module at work on Fashion-MNIST
%   nanomex_lbfgs                  - Limited-memory BFGS minimiser
%   nanomex_read_idx               - Read an IDX file (MNIST, Fashion-MNIST)
